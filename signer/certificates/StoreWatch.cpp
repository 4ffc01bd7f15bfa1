/*
 * Keeps one registry notification per root, each signalling its own event. An event that exists
 * marks its watch as armed; dropping it after a failure makes the next call try the setup again
 * and answer true.
 */
#include "StoreWatch.h"

namespace {

constexpr wchar_t kStoresKey[] = L"Software\\Microsoft\\SystemCertificates";
constexpr DWORD kChanges = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;

}  // namespace

// The notification is asked for again each time, as it fires once.
bool StoreWatch::Arm(Watch& watch, HKEY root)
{
    const bool armed = static_cast<bool>(watch.changed);
    // A zero timeout only polls. The event resets itself when the wait succeeds, so a change is
    // reported once.
    if (armed && WaitForSingleObject(watch.changed.get(), 0) == WAIT_TIMEOUT)
        return false;
    if (!watch.key) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, kStoresKey, 0, KEY_NOTIFY, &key) != ERROR_SUCCESS) {
            watch.changed.reset();
            return true;
        }
        watch.key.reset(key);
    }
    if (!watch.changed)
        watch.changed.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!watch.changed ||
        RegNotifyChangeKeyValue(watch.key.get(), TRUE, kChanges, watch.changed.get(), TRUE) != ERROR_SUCCESS) {
        watch.changed.reset();
        return true;
    }
    // The watch is armed before the caller reads the stores, so a change during that reading shows
    // up at the next call.
    return true;
}

bool StoreWatch::ChangedSinceLastAsked()
{
    // Both are armed again, whichever fired.
    const bool user = Arm(m_user, HKEY_CURRENT_USER);
    const bool machine = Arm(m_machine, HKEY_LOCAL_MACHINE);
    return user || machine;
}
