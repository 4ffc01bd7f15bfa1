/*
 * Finds the module's path beside the running program, maps it for resource lookups, and hands out
 * pointers that hold only as long as their ResourceModule.
 */
#include "ResourceModule.h"

std::wstring ModulePath()
{
    wchar_t self[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    // Adding 1 keeps the last separator, so the file name can follow directly.
    path.erase(path.find_last_of(L"\\/") + 1);
    return path + L"QuillforgePennaLiteAX.dll";
}

ResourceModule::ResourceModule() : m_module(LoadLibraryExW(ModulePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}

ResourceModule::~ResourceModule()
{
    if (m_module)
        FreeLibrary(m_module);
}

ResourceBytes ResourceModule::Find(LPCWSTR type, LPCWSTR name) const
{
    HRSRC info = FindResourceW(m_module, name, type);
    if (!info)
        return {};
    HGLOBAL loaded = LoadResource(m_module, info);
    return {static_cast<const BYTE*>(LockResource(loaded)), SizeofResource(m_module, info)};
}
