// The module's static objects, in the order they must be built: the module
// object first, then the class factories (each enters the factory list as it
// is built). They are destroyed in reverse order at unload. The owner of what
// the C++ runtime holds comes before every static object of the module and of
// the libraries, so it is the last to go.
#include "QuillforgePennaAXApp.h"
#include "QuillforgePennaAXCtrl.h"
#include "QuillforgePennaAXPropPage.h"
#include "RuntimeShutdown.h"

CRuntimeShutdown theRuntimeShutdown __attribute__((init_priority(101)));
CQuillforgePennaAXApp theApp;
CQuillforgePennaAXCtrl::CQuillforgePennaAXCtrlFactory theControlFactory;
CQuillforgePennaAXPropPage::CQuillforgePennaAXPropPageFactory thePropPageFactory;
