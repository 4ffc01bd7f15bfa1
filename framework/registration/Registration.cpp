#include "Registration.h"

#include <oleauto.h>

#include <cwchar>
#include <initializer_list>

#include "ClassesRoot.h"
#include "ComOwners.h"
#include "GuidText.h"
#include "RegistryKey.h"

// MinGW-w64's oleauto.h does not declare the per-user pair.
extern "C" HRESULT WINAPI RegisterTypeLibForUser(ITypeLib* library, OLECHAR* path, OLECHAR* helpDir);
extern "C" HRESULT WINAPI UnRegisterTypeLibForUser(REFGUID library, WORD major, WORD minor, LCID lcid, SYSKIND kind);

namespace {

// The type library's registration is shared by both bitnesses of the module,
// each with its own platform key (win32, win64): each removes only its own.
constexpr SYSKIND kThisPlatform = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
constexpr const wchar_t* kThisPlatformKey = sizeof(void*) == 8 ? L"win64" : L"win32";
constexpr const wchar_t* kOtherPlatformKey = sizeof(void*) == 8 ? L"win32" : L"win64";

// Joins parts into buffer; false when they do not fit.
template <size_t N>
bool Join(wchar_t (&buffer)[N], std::initializer_list<const wchar_t*> parts) noexcept
{
    size_t used = 0;
    for (const wchar_t* part : parts) {
        const size_t length = wcslen(part);
        if (used + length >= N)
            return false;
        wmemcpy(buffer + used, part, length);
        used += length;
    }
    buffer[used] = L'\0';
    return true;
}

bool ModulePath(HINSTANCE instance, wchar_t (&path)[MAX_PATH]) noexcept
{
    const DWORD length = GetModuleFileNameW(instance, path, MAX_PATH);
    return length != 0 && length < MAX_PATH;
}

// What every class registration needs: where the class key goes, its type
// name from the module's string table and the module's path.
struct ClassBasics {
    GuidText clsid;
    wchar_t classKey[8 + GuidText::kLength];
    wchar_t typeName[256];
    wchar_t path[MAX_PATH];
};

bool LoadBasics(HINSTANCE instance, REFCLSID clsid, UINT typeNameId, ClassBasics& basics) noexcept
{
    return GuidToText(clsid, basics.clsid) && Join(basics.classKey, {L"CLSID\\", basics.clsid.text}) &&
           LoadStringW(instance, typeNameId, basics.typeName, 256) > 0 && ModulePath(instance, basics.path);
}

bool WriteInprocServer(HKEY classKey, const wchar_t* path, int flags) noexcept
{
    const UniqueRegKey server = registry::CreateKey(classKey, L"InprocServer32");
    return server && registry::SetString(server.get(), nullptr, path) &&
           (!(flags & afxRegApartmentThreading) || registry::SetString(server.get(), L"ThreadingModel", L"Apartment"));
}

bool WriteProgId(HKEY root, const wchar_t* progId, const ClassBasics& basics, int flags) noexcept
{
    const UniqueRegKey key = registry::CreateKey(root, progId);
    return key && registry::SetString(key.get(), nullptr, basics.typeName) &&
           registry::SetKeyDefault(key.get(), L"CLSID", basics.clsid.text) &&
           (!(flags & afxRegInsertable) || registry::SetKeyDefault(key.get(), L"Insertable", L""));
}

// On 64-bit Windows each bitness has its own view of the class keys, but a
// ProgID is shared by both: while the other bitness's module is registered
// under the class, the ProgID stays for it. (On 32-bit Windows there is one
// view, where the class key is gone by now.)
bool RegisteredInOtherView(HKEY root, const wchar_t* classKeyPath) noexcept
{
    constexpr REGSAM kOtherView = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
    UniqueRegKey key;
    if (RegOpenKeyExW(root, classKeyPath, 0, KEY_READ | kOtherView, key.put()) != ERROR_SUCCESS) {
        key.release();
        return false;
    }
    return true;
}

}  // namespace

BOOL AfxOleRegisterControlClass(HINSTANCE instance, REFCLSID clsid, const wchar_t* progId, UINT typeNameId,
                                UINT bitmapId, int flags, DWORD miscStatus, REFGUID typeLib, WORD major, WORD minor)
{
    ClassBasics basics;
    GuidText library;
    wchar_t toolbox[MAX_PATH + 16];
    wchar_t bitmap[12];
    wchar_t status[12];
    wchar_t version[12];
    if (!LoadBasics(instance, clsid, typeNameId, basics) || !GuidToText(typeLib, library) ||
        swprintf(bitmap, 12, L"%u", bitmapId) < 0 || swprintf(status, 12, L"%lu", miscStatus) < 0 ||
        swprintf(version, 12, L"%u.%u", major, minor) < 0 || !Join(toolbox, {basics.path, L", ", bitmap}))
        return FALSE;

    const UniqueRegKey root = AfxOpenClassesRoot();
    if (!root)
        return FALSE;
    if (progId && !WriteProgId(root.get(), progId, basics, flags))
        return FALSE;
    const UniqueRegKey key = registry::CreateKey(root.get(), basics.classKey);
    if (!key)
        return FALSE;
    const HKEY classKey = key.get();
    const UniqueRegKey misc = registry::CreateKey(classKey, L"MiscStatus");
    return registry::SetString(classKey, nullptr, basics.typeName) &&
           (!progId || registry::SetKeyDefault(classKey, L"ProgID", progId)) &&
           WriteInprocServer(classKey, basics.path, flags) &&
           registry::SetKeyDefault(classKey, L"ToolboxBitmap32", toolbox) && misc &&
           registry::SetString(misc.get(), nullptr, L"0") && registry::SetKeyDefault(misc.get(), L"1", status) &&
           registry::SetKeyDefault(classKey, L"Control", L"") &&
           registry::SetKeyDefault(classKey, L"TypeLib", library.text) &&
           registry::SetKeyDefault(classKey, L"Version", version) &&
           (!(flags & afxRegInsertable) || registry::SetKeyDefault(classKey, L"Insertable", L""));
}

BOOL AfxOleRegisterPropertyPageClass(HINSTANCE instance, REFCLSID clsid, UINT typeNameId, int flags)
{
    ClassBasics basics;
    if (!LoadBasics(instance, clsid, typeNameId, basics))
        return FALSE;
    const UniqueRegKey root = AfxOpenClassesRoot();
    const UniqueRegKey key = root ? registry::CreateKey(root.get(), basics.classKey) : UniqueRegKey();
    return key && registry::SetString(key.get(), nullptr, basics.typeName) &&
           WriteInprocServer(key.get(), basics.path, flags);
}

BOOL AfxOleUnregisterClass(REFCLSID clsid, const wchar_t* progId)
{
    GuidText text;
    wchar_t classKeyPath[8 + GuidText::kLength];
    if (!GuidToText(clsid, text) || !Join(classKeyPath, {L"CLSID\\", text.text}))
        return FALSE;
    const UniqueRegKey root = AfxOpenClassesRoot();
    if (!root)
        return FALSE;

    bool removed;
    UniqueRegKey classKey;
    if (RegOpenKeyExW(root.get(), classKeyPath, 0, KEY_READ | KEY_WRITE, classKey.put()) != ERROR_SUCCESS) {
        classKey.release();
        removed = true;
    } else if (registry::KeyExists(classKey.get(), L"InprocServer")) {
        // A 16-bit server shares the class key: take away only our 32-bit entries.
        removed = registry::DeleteTree(classKey.get(), L"InprocServer32") &&
                  registry::DeleteTree(classKey.get(), L"ToolboxBitmap32");
    } else {
        classKey.reset();
        removed = registry::DeleteTree(root.get(), classKeyPath);
    }
    if (progId && !RegisteredInOtherView(root.get(), classKeyPath) && !registry::DeleteTree(root.get(), progId))
        removed = false;
    return removed ? TRUE : FALSE;
}

BOOL AfxOleRegisterTypeLib(HINSTANCE instance, REFGUID typeLib)
{
    wchar_t path[MAX_PATH];
    if (!ModulePath(instance, path))
        return FALSE;
    ComPtr<ITypeLib> library;
    if (FAILED(LoadTypeLibEx(path, REGKIND_NONE, library.put())))
        return FALSE;
    TLIBATTR* attributes = nullptr;
    if (FAILED(library->GetLibAttr(&attributes)))
        return FALSE;
    const bool ours = IsEqualGUID(attributes->guid, typeLib);
    library->ReleaseTLibAttr(attributes);
    if (!ours)
        return FALSE;

    if (AfxGetRegistrationScope() == RegistrationScope::PerMachine)
        return SUCCEEDED(RegisterTypeLib(library.get(), path, nullptr));
    // Some platforms register a per-user library machine-wide; the redirect
    // keeps their writes in the user's classes.
    const UniqueRegKey root = AfxOpenClassesRoot();
    const CClassesRootRedirect redirect(root.get());
    return root && redirect && SUCCEEDED(RegisterTypeLibForUser(library.get(), path, nullptr));
}

BOOL AfxOleUnregisterTypeLib(REFGUID typeLib, WORD major, WORD minor, LCID lcid)
{
    GuidText text;
    wchar_t version[12];
    wchar_t locale[12];
    wchar_t platformKey[32 + GuidText::kLength];
    wchar_t otherPlatformKey[32 + GuidText::kLength];
    if (!GuidToText(typeLib, text) || swprintf(version, 12, L"%x.%x", major, minor) < 0 ||
        swprintf(locale, 12, L"%lx", lcid) < 0 ||
        !Join(platformKey, {L"TypeLib\\", text.text, L"\\", version, L"\\", locale, L"\\", kThisPlatformKey}) ||
        !Join(otherPlatformKey, {L"TypeLib\\", text.text, L"\\", version, L"\\", locale, L"\\", kOtherPlatformKey}))
        return FALSE;
    const UniqueRegKey root = AfxOpenClassesRoot();
    if (!root)
        return FALSE;
    // The platform refuses to remove what is not there; for us it is removed.
    if (!registry::KeyExists(root.get(), platformKey))
        return TRUE;
    // While the other bitness's module is registered, the library's version
    // key and its interfaces serve it too (the platform would remove the
    // interfaces from both views): only our platform's entry goes.
    if (registry::KeyExists(root.get(), otherPlatformKey))
        return registry::DeleteTree(root.get(), platformKey) ? TRUE : FALSE;

    if (AfxGetRegistrationScope() == RegistrationScope::PerMachine)
        return SUCCEEDED(UnRegisterTypeLib(typeLib, major, minor, lcid, kThisPlatform));
    const CClassesRootRedirect redirect(root.get());
    return redirect && SUCCEEDED(UnRegisterTypeLibForUser(typeLib, major, minor, lcid, kThisPlatform));
}
