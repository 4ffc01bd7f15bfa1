// The framework's registration operations on made-up classes, read back
// through the registry API, per machine and per user.
#include <windows.h>
#include <comcat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassesRoot.h"
#include "ComponentCategories.h"
#include "GuidText.h"
#include "ModuleInstance.h"
#include "Registration.h"

namespace {

// The four GUIDs differ only in their last byte, 01 to 04. The key paths below spell the control,
// page and category GUIDs out by hand, so a changed GUID must be changed there too. The tests
// create and delete these keys in the real registry, so no installed class may use them.
constexpr GUID kControl = {0x5E1C0A11, 0x7D2B, 0x4C6E, {0x9A, 0x01, 0x3B, 0x44, 0x10, 0x22, 0x6F, 0x01}};
constexpr GUID kPage = {0x5E1C0A11, 0x7D2B, 0x4C6E, {0x9A, 0x01, 0x3B, 0x44, 0x10, 0x22, 0x6F, 0x02}};
constexpr GUID kLibrary = {0x5E1C0A11, 0x7D2B, 0x4C6E, {0x9A, 0x01, 0x3B, 0x44, 0x10, 0x22, 0x6F, 0x03}};
constexpr GUID kCategory = {0x5E1C0A11, 0x7D2B, 0x4C6E, {0x9A, 0x01, 0x3B, 0x44, 0x10, 0x22, 0x6F, 0x04}};
constexpr wchar_t kControlKey[] = L"CLSID\\{5E1C0A11-7D2B-4C6E-9A01-3B4410226F01}";
constexpr wchar_t kPageKey[] = L"CLSID\\{5E1C0A11-7D2B-4C6E-9A01-3B4410226F02}";
constexpr wchar_t kCategoryKey[] = L"Component Categories\\{5E1C0A11-7D2B-4C6E-9A01-3B4410226F04}";
constexpr wchar_t kProgId[] = L"Quillforge.MadeUpCtrl.1";
constexpr wchar_t kPageProgId[] = L"Quillforge.MadeUpPage.1";
// A string ID that must stay out of this program's resources, where 1 is the control's type name
// and 2 the page's.
constexpr UINT kMissingString = 77;

// Opens the machine's half of the classes directly. HKEY_CLASSES_ROOT merges it with the user's
// half, so a read there could not tell which scope was written. The handle is opened on first use
// and shared by later calls, so callers must not close it.
HKEY MachineClasses()
{
    static HKEY key = [] {
        HKEY opened = nullptr;
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes", 0, KEY_READ, &opened);
        return opened;
    }();
    return key;
}

// Creates the key if this user has none yet, since an account may not have registered any class of
// its own. The handle is shared like the machine's.
HKEY UserClasses()
{
    static HKEY key = [] {
        HKEY opened = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, 0, KEY_READ, nullptr, &opened, nullptr);
        return opened;
    }();
    return key;
}

bool HasKey(HKEY root, const std::wstring& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The string value, or "<absent>" when the key or the value is missing.
std::wstring Value(HKEY root, const std::wstring& path, const wchar_t* name = nullptr)
{
    wchar_t data[512];
    // The size is in bytes, 1024 for 512 characters. A longer value, or one that is not REG_SZ,
    // also fails the read and comes back as "<absent>", while an empty string comes back empty and
    // so still counts as present.
    DWORD bytes = sizeof(data);
    if (RegGetValueW(root, path.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &bytes) != ERROR_SUCCESS)
        return L"<absent>";
    return data;
}

std::wstring ModulePath()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::wstring Guid(REFGUID guid)
{
    GuidText text{};
    GuidToText(guid, text);
    return text.text;
}

// The arguments reappear in ControlTable: type name string 1, bitmap 1, the status bits 0x20491
// and type library version 1.0. Change one here and the matching row there must follow.
BOOL RegisterControl(int flags)
{
    return AfxOleRegisterControlClass(AfxGetInstanceHandle(), kControl, kProgId, 1, 1, flags, 0x20491, kLibrary, 1, 0);
}

// A null name stands for the key's default value. The name is a bare pointer, so it has to outlive
// the entry, as a literal does.
struct Entry {
    std::wstring key;
    const wchar_t* name;
    std::wstring data;
};

// What RegisterControl should leave when given both the insertable and the apartment flag; other
// flags give fewer entries. The status is stored as decimal text: 0x20491 is 131072 + 1169 =
// 132241.
std::vector<Entry> ControlTable()
{
    const std::wstring c = kControlKey;
    return {
        {c, nullptr, L"Made-up Control"},
        {c + L"\\ProgID", nullptr, kProgId},
        {c + L"\\InprocServer32", nullptr, ModulePath()},
        {c + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {c + L"\\ToolboxBitmap32", nullptr, ModulePath() + L", 1"},
        {c + L"\\MiscStatus", nullptr, L"0"},
        {c + L"\\MiscStatus\\1", nullptr, L"132241"},
        {c + L"\\Control", nullptr, L""},
        {c + L"\\TypeLib", nullptr, Guid(kLibrary)},
        {c + L"\\Version", nullptr, L"1.0"},
        {c + L"\\Insertable", nullptr, L""},
        {kProgId, nullptr, L"Made-up Control"},
        {std::wstring(kProgId) + L"\\CLSID", nullptr, Guid(kControl)},
        {std::wstring(kProgId) + L"\\Insertable", nullptr, L""},
    };
}

// Checks that the listed entries are there with the right data, but does not notice extra ones.
// The key and value name are printed because the compared strings alone would not show which row
// failed.
void ExpectControlTable(HKEY root)
{
    for (const Entry& entry : ControlTable())
        EXPECT_EQ(Value(root, entry.key, entry.name), entry.data)
            << "key " << testing::PrintToString(entry.key) << " value "
            << testing::PrintToString(std::wstring(entry.name ? entry.name : L"(default)"));
}

class RegistrationTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
    // Cleans both scopes whatever the test did, which works because removing an absent class
    // counts as success. It also runs after a failed ASSERT, so one broken test does not leave
    // keys for the next.
    void TearDown() override
    {
        for (RegistrationScope scope : {RegistrationScope::PerMachine, RegistrationScope::PerUser}) {
            const CRegistrationScope chosen(scope);
            AfxOleUnregisterClass(kControl, kProgId);
            AfxOleUnregisterClass(kPage, kPageProgId);
        }
        // Unregistering a class leaves category definitions in place, so they are deleted here
        // separately.
        RegDeleteTreeW(HKEY_CLASSES_ROOT, kCategoryKey);
        RegDeleteTreeW(UserClasses(), kCategoryKey);
        CoUninitialize();
    }
};

// The second registration runs over existing keys and must neither fail nor alter a value.
TEST_F(RegistrationTest, ControlClassWritesEveryEntryAndRewritesThemAlike)
{
    ASSERT_TRUE(RegisterControl(afxRegInsertable | afxRegApartmentThreading));
    ExpectControlTable(MachineClasses());
    ASSERT_TRUE(RegisterControl(afxRegInsertable | afxRegApartmentThreading));
    ExpectControlTable(MachineClasses());
}

TEST_F(RegistrationTest, FlagsDecideInsertableAndThreadingModel)
{
    ASSERT_TRUE(RegisterControl(0));
    EXPECT_FALSE(HasKey(MachineClasses(), std::wstring(kControlKey) + L"\\Insertable"));
    EXPECT_FALSE(HasKey(MachineClasses(), std::wstring(kProgId) + L"\\Insertable"));
    // Without the apartment flag the value must be missing, not empty; the server path beside it
    // is still written.
    EXPECT_EQ(Value(MachineClasses(), std::wstring(kControlKey) + L"\\InprocServer32", L"ThreadingModel"),
              L"<absent>");
    EXPECT_EQ(Value(MachineClasses(), std::wstring(kControlKey) + L"\\InprocServer32"), ModulePath());
}

TEST_F(RegistrationTest, PropertyPageHasTypeNameAndServerOnly)
{
    ASSERT_TRUE(AfxOleRegisterPropertyPageClass(AfxGetInstanceHandle(), kPage, 2, 0));
    EXPECT_EQ(Value(MachineClasses(), kPageKey), L"Made-up Property Page");
    EXPECT_EQ(Value(MachineClasses(), std::wstring(kPageKey) + L"\\InprocServer32"), ModulePath());
    EXPECT_EQ(Value(MachineClasses(), std::wstring(kPageKey) + L"\\InprocServer32", L"ThreadingModel"), L"<absent>");
    HKEY key = nullptr;
    // Opened just to count the direct subkeys, which catches additions that lookups by name would
    // miss.
    ASSERT_EQ(RegOpenKeyExW(MachineClasses(), kPageKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD subKeys = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    EXPECT_EQ(subKeys, 1u) << "only InprocServer32 below the page's class key";
    EXPECT_FALSE(HasKey(MachineClasses(), kPageProgId));
}

// A failed registration must be all or nothing: the type name has to be found before the first key
// is written, or a half-registered class would stay behind.
TEST_F(RegistrationTest, MissingTypeNameWritesNothing)
{
    EXPECT_FALSE(AfxOleRegisterControlClass(AfxGetInstanceHandle(), kControl, kProgId, kMissingString, 1,
                                            afxRegInsertable, 0x20491, kLibrary, 1, 0));
    EXPECT_FALSE(AfxOleRegisterPropertyPageClass(AfxGetInstanceHandle(), kPage, kMissingString, 0));
    EXPECT_FALSE(HasKey(MachineClasses(), kControlKey));
    EXPECT_FALSE(HasKey(MachineClasses(), kProgId));
    EXPECT_FALSE(HasKey(MachineClasses(), kPageKey));
}

TEST_F(RegistrationTest, UnregisterRemovesClassAndProgIdTreesAndAbsentCountsAsRemoved)
{
    ASSERT_TRUE(RegisterControl(afxRegInsertable | afxRegApartmentThreading));
    // Membership adds a nested subkey, so the removal below has to delete a whole tree and not
    // just a flat key.
    ASSERT_HRESULT_SUCCEEDED(RegisterControlInCategory(kControl, kCategory));
    EXPECT_TRUE(AfxOleUnregisterClass(kControl, kProgId));
    EXPECT_FALSE(HasKey(MachineClasses(), kControlKey));
    EXPECT_FALSE(HasKey(MachineClasses(), kProgId));
    // Now nothing is left to remove, and the page was never registered in this test. Both calls
    // must still succeed, and a null ProgID is accepted for a class that has none.
    EXPECT_TRUE(AfxOleUnregisterClass(kControl, kProgId));
    EXPECT_TRUE(AfxOleUnregisterClass(kPage, nullptr));
}

// InprocServer, without the 32, marks a 16-bit server sharing the class ID. Unregistering then
// takes away the 32-bit subkeys and the ProgID but leaves the class key, its name and the other
// server's entry.
TEST_F(RegistrationTest, UnregisterKeepsA16BitServersClassKey)
{
    ASSERT_TRUE(RegisterControl(afxRegInsertable | afxRegApartmentThreading));
    HKEY server16 = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (std::wstring(kControlKey) + L"\\InprocServer").c_str(), 0, nullptr,
                              0, KEY_WRITE, nullptr, &server16, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(server16);

    EXPECT_TRUE(AfxOleUnregisterClass(kControl, kProgId));
    EXPECT_TRUE(HasKey(MachineClasses(), std::wstring(kControlKey) + L"\\InprocServer"));
    EXPECT_EQ(Value(MachineClasses(), kControlKey), L"Made-up Control");
    EXPECT_FALSE(HasKey(MachineClasses(), std::wstring(kControlKey) + L"\\InprocServer32"));
    EXPECT_FALSE(HasKey(MachineClasses(), std::wstring(kControlKey) + L"\\ToolboxBitmap32"));
    EXPECT_FALSE(HasKey(MachineClasses(), kProgId));
    // TearDown unregisters through the same function, which would keep this key again, so the test
    // deletes it itself.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kControlKey);
}

// The braces matter: the scope object applies until its block ends, and the checks after it run
// with the default scope restored.
TEST_F(RegistrationTest, PerUserScopeWritesTheUsersClassesOnlyAndEndsWithTheCall)
{
    {
        const CRegistrationScope perUser(RegistrationScope::PerUser);
        ASSERT_TRUE(RegisterControl(afxRegInsertable | afxRegApartmentThreading));
        ASSERT_TRUE(AfxOleRegisterPropertyPageClass(AfxGetInstanceHandle(), kPage, 2, 0));
        ASSERT_HRESULT_SUCCEEDED(DefineComponentCategory(kCategory, L"Made-up category"));
        ASSERT_HRESULT_SUCCEEDED(RegisterControlInCategory(kControl, kCategory));
    }
    EXPECT_EQ(AfxGetRegistrationScope(), RegistrationScope::PerMachine);
    ExpectControlTable(UserClasses());
    EXPECT_EQ(Value(UserClasses(), kPageKey), L"Made-up Property Page");
    EXPECT_EQ(Value(UserClasses(), kCategoryKey, L"409"), L"Made-up category");
    EXPECT_TRUE(HasKey(UserClasses(), std::wstring(kControlKey) + L"\\Implemented Categories\\" + Guid(kCategory)));
    // The same four keys must be missing from the machine's half, which shows that nothing was
    // written to both.
    for (const wchar_t* key : {kControlKey, kPageKey, kProgId, kCategoryKey})
        EXPECT_FALSE(HasKey(MachineClasses(), key)) << testing::PrintToString(std::wstring(key));

    {
        const CRegistrationScope perUser(RegistrationScope::PerUser);
        EXPECT_TRUE(AfxOleUnregisterClass(kControl, kProgId));
        EXPECT_TRUE(AfxOleUnregisterClass(kPage, nullptr));
    }
    for (const wchar_t* key : {kControlKey, kPageKey, kProgId})
        EXPECT_FALSE(HasKey(UserClasses(), key)) << testing::PrintToString(std::wstring(key));
    // The category belongs to no single class, so its definition outlives the control that was a
    // member.
    EXPECT_TRUE(HasKey(UserClasses(), kCategoryKey));
}

// The limit fits the 128-character description of CATEGORYINFO, whose last place is the
// terminator: 200 characters are stored as the first 127, and exactly 127 are stored whole.
TEST_F(RegistrationTest, CategoryDescriptionIsCutAt127UnitsInBothScopes)
{
    const std::wstring longText(200, L'x');
    const std::wstring exact127(127, L'y');
    struct Case {
        RegistrationScope scope;
        HKEY root;
        std::wstring description;
        std::wstring stored;
    };
    const Case cases[] = {
        {RegistrationScope::PerMachine, MachineClasses(), longText, longText.substr(0, 127)},
        {RegistrationScope::PerMachine, MachineClasses(), exact127, exact127},
        {RegistrationScope::PerMachine, MachineClasses(), L"Short", L"Short"},
        {RegistrationScope::PerUser, UserClasses(), longText, longText.substr(0, 127)},
    };
    // The machine cases reuse one key, so each definition must fully replace the last: "Short" has
    // to read back without a tail of the 127 characters before it.
    for (const Case& c : cases) {
        const CRegistrationScope chosen(c.scope);
        EXPECT_HRESULT_SUCCEEDED(DefineComponentCategory(kCategory, c.description.c_str()));
        EXPECT_EQ(Value(c.root, kCategoryKey, L"409"), c.stored);
    }
}

// Lying there, the membership goes away with the class key when the control is unregistered.
TEST_F(RegistrationTest, MembershipLiesBelowTheClassKey)
{
    ASSERT_TRUE(RegisterControl(afxRegInsertable | afxRegApartmentThreading));
    ASSERT_HRESULT_SUCCEEDED(RegisterControlInCategory(kControl, kCategory));
    EXPECT_TRUE(HasKey(MachineClasses(), std::wstring(kControlKey) + L"\\Implemented Categories\\" + Guid(kCategory)));
}

TEST_F(RegistrationTest, TypeLibraryMustBeTheModulesOwn)
{
    // This program carries no type library; the module carries one, but not kLibrary.
    EXPECT_FALSE(AfxOleRegisterTypeLib(AfxGetInstanceHandle(), kLibrary));
    // Loaded by bare name, so the DLL must be on the loader's search path, for example beside this
    // program.
    const HMODULE module = LoadLibraryW(L"QuillforgePennaLiteAX.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_FALSE(AfxOleRegisterTypeLib(module, kLibrary));
    FreeLibrary(module);
    // Neither refusal may leave a partial library key.
    EXPECT_FALSE(HasKey(MachineClasses(), L"TypeLib\\" + Guid(kLibrary)));
}

TEST_F(RegistrationTest, UnregisteringAnAbsentTypeLibrarySucceeds)
{
    EXPECT_TRUE(AfxOleUnregisterTypeLib(kLibrary, 1, 0, 0));
    // The first call runs in the default machine scope, the second in the user's, which lasts
    // until the test body returns and so ends before TearDown.
    const CRegistrationScope perUser(RegistrationScope::PerUser);
    EXPECT_TRUE(AfxOleUnregisterTypeLib(kLibrary, 1, 0, 0));
}

}  // namespace
