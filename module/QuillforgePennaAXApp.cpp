#include "QuillforgePennaAXApp.h"

#include "ErrorGuard.h"
#include "XmlLibraries.h"
#include "XmlLibraryExceptions.h"

BOOL CQuillforgePennaAXApp::InitInstance()
{
    BOOL result = COleControlModule::InitInstance();
    if (!result)
        return result;
    // Before the first guarded operation: starting the libraries can throw theirs.
    SetLibraryExceptionReporter(ReportXmlLibraryException);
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
