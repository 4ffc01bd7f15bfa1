#include "ComponentCategories.h"

#include <cwchar>

#include "ClassesRoot.h"
#include "ComOwners.h"
#include "GuidText.h"
#include "RegistryKey.h"

namespace {

constexpr LCID kEnglishUs = 0x0409;

HRESULT CreateManager(ComPtr<ICatRegister>& manager)
{
    return CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                            manager.put_void());
}

HRESULT FromRegistry(bool done)
{
    return done ? S_OK : HRESULT_FROM_WIN32(ERROR_CANTWRITE);
}

// The platform's manager always writes machine-wide, so a per-user
// registration writes the same documented entries into the user's classes.
HRESULT DefineForUser(const CATEGORYINFO& info)
{
    GuidText catid;
    wchar_t path[24 + GuidText::kLength];
    wchar_t locale[12];
    if (!GuidToText(info.catid, catid) ||
        swprintf(path, 24 + GuidText::kLength, L"Component Categories\\%ls", catid.text) < 0 ||
        swprintf(locale, 12, L"%lx", info.lcid) < 0)
        return E_UNEXPECTED;
    const UniqueRegKey root = AfxOpenClassesRoot();
    const UniqueRegKey key = root ? registry::CreateKey(root.get(), path) : UniqueRegKey();
    return FromRegistry(key && registry::SetString(key.get(), locale, info.szDescription));
}

HRESULT ImplementForUser(REFCLSID control, REFCATID category)
{
    GuidText clsid;
    GuidText catid;
    wchar_t path[32 + 2 * GuidText::kLength];
    if (!GuidToText(control, clsid) || !GuidToText(category, catid) ||
        swprintf(path, 32 + 2 * GuidText::kLength, L"CLSID\\%ls\\Implemented Categories\\%ls", clsid.text,
                 catid.text) < 0)
        return E_UNEXPECTED;
    const UniqueRegKey root = AfxOpenClassesRoot();
    return FromRegistry(root && registry::CreateKey(root.get(), path));
}

}  // namespace

HRESULT DefineComponentCategory(REFCATID category, const wchar_t* description)
{
    CATEGORYINFO info{};
    info.catid = category;
    info.lcid = kEnglishUs;
    constexpr size_t capacity = sizeof(info.szDescription) / sizeof(info.szDescription[0]);
    const size_t length = wcsnlen(description, capacity - 1);
    wmemcpy(info.szDescription, description, length);
    info.szDescription[length] = L'\0';

    if (AfxGetRegistrationScope() == RegistrationScope::PerUser)
        return DefineForUser(info);
    ComPtr<ICatRegister> manager;
    const HRESULT created = CreateManager(manager);
    if (FAILED(created))
        return created;
    return manager->RegisterCategories(1, &info);
}

HRESULT RegisterControlInCategory(REFCLSID control, REFCATID category)
{
    if (AfxGetRegistrationScope() == RegistrationScope::PerUser)
        return ImplementForUser(control, category);
    ComPtr<ICatRegister> manager;
    const HRESULT created = CreateManager(manager);
    if (FAILED(created))
        return created;
    CATID categories[1] = {category};
    return manager->RegisterClassImplCategories(control, 1, categories);
}
