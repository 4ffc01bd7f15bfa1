#include "QuillforgePennaAXApp.h"

#include "ErrorGuard.h"
#include "XmlLibraries.h"

BOOL CQuillforgePennaAXApp::InitInstance()
{
    BOOL result = COleControlModule::InitInstance();
    if (!result)
        return result;
    const bool started = RunGuarded(L"Unhandeld exception on InitInstance!", [] {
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
