#pragma once
#include <windows.h>

// The module object: exactly one static instance per module, driven by the
// loader's process attach (InitInstance) and detach (ExitInstance).
class COleControlModule {
public:
    COleControlModule() noexcept;
    virtual ~COleControlModule();
    COleControlModule(const COleControlModule&) = delete;
    COleControlModule& operator=(const COleControlModule&) = delete;

    // Makes the module's factories available to DllGetClassObject.
    virtual BOOL InitInstance();
    // Withdraws the factories.
    virtual int ExitInstance();
};

// The module object, or null before it is built and after it is destroyed.
COleControlModule* AfxGetModule() noexcept;
