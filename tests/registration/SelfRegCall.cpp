// Calls one self-registration entry point of a module on an OLE-initialised
// thread, as regsvr32 does, and prints the HRESULT that regsvr32 hides.
//   selfreg_call <module> register | unregister | install <cmdline> | uninstall <cmdline>
#include <windows.h>
#include <ole2.h>

#include <cstdio>
#include <cwchar>

namespace {

using Plain = HRESULT(STDAPICALLTYPE*)();
using Install = HRESULT(STDAPICALLTYPE*)(BOOL, LPCWSTR);

// Holds the loaded module for as long as its entry points may be called. Copying is disabled
// because a second owner would free the same handle twice. A failed load is kept as null, which
// Find turns into a null entry point.
class Module {
public:
    explicit Module(const wchar_t* path) noexcept : m_module(LoadLibraryW(path)) {}
    ~Module()
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    template <class Function>
    Function Find(const char* name) const noexcept
    {
        return m_module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(m_module, name)))
                        : nullptr;
    }

private:
    const HMODULE m_module;
};

// Returns whether an entry point was called at all; its own verdict goes to result. The caller
// must have checked that argv[2] exists, because it is read before argc is looked at here.
bool Call(const Module& module, int argc, wchar_t** argv, HRESULT& result)
{
    const wchar_t* action = argv[2];
    if (argc == 3 && (!wcscmp(action, L"register") || !wcscmp(action, L"unregister"))) {
        const Plain entry =
            module.Find<Plain>(!wcscmp(action, L"register") ? "DllRegisterServer" : "DllUnregisterServer");
        if (!entry)
            return false;
        result = entry();
        return true;
    }
    if (argc == 4 && (!wcscmp(action, L"install") || !wcscmp(action, L"uninstall"))) {
        const Install entry = module.Find<Install>("DllInstall");
        if (!entry)
            return false;
        // DllInstall takes TRUE to install, so "uninstall" passes FALSE.
        result = entry(!wcscmp(action, L"install"), argv[3]);
        return true;
    }
    return false;
}

}  // namespace

// Exit code 0 means the call was made, even if the printed HRESULT is a failure. Code 2 covers bad
// arguments, a module that did not load and a missing entry point; 3 means OLE did not start.
int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return 2;
    if (FAILED(OleInitialize(nullptr)))
        return 3;
    HRESULT result = E_FAIL;
    bool called;
    {
        // The block unloads the module before OleUninitialize, so its unload code still runs with
        // OLE available.
        const Module module(argv[1]);
        called = Call(module, argc, argv, result);
    }
    OleUninitialize();
    if (!called)
        return 2;
    std::printf("0x%08lX\n", static_cast<unsigned long>(result));
    return 0;
}
