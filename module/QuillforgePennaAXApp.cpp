#include "QuillforgePennaAXApp.h"

#include "ErrorGuard.h"
#include "XmlLibraries.h"

BOOL CQuillforgePennaAXApp::InitInstance()
{
    BOOL result = COleControlModule::InitInstance();
    if (!result)
        return result;
    // A load that fails always says so in a box: no host has set anything yet.
    CErrorReporter errors;
    const bool started = RunGuarded(errors, L"Unhandeld exception on InitInstance!", [] {
        XmlLibraries::Start();
        return true;
    });
    if (!started)
        result = FALSE;
    return result;
}

int CQuillforgePennaAXApp::ExitInstance()
{
    XmlLibraries::Stop();
    return COleControlModule::ExitInstance();
}
