// The module under test, mapped as a data file: its resources without its code.
#pragma once
#include <windows.h>

#include <string>

// Full path of the module, which lies beside the test program.
std::wstring ModulePath();

struct ResourceBytes {
    const BYTE* data = nullptr;
    DWORD size = 0;
};

class ResourceModule {
public:
    ResourceModule();
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;
    ~ResourceModule();

    HMODULE get() const noexcept { return m_module; }
    // The resource's bytes; empty when the module lacks it.
    ResourceBytes Find(LPCWSTR type, LPCWSTR name) const;

private:
    HMODULE m_module = nullptr;
};
