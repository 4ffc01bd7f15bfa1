// The module's static objects, in the order they must be built: the module
// object first, then the class factories (each enters the factory list as it
// is built). They are destroyed in reverse order at unload.
#include "QuillforgePennaAXApp.h"
#include "QuillforgePennaAXCtrl.h"
#include "QuillforgePennaAXPropPage.h"

CQuillforgePennaAXApp theApp;
CQuillforgePennaAXCtrl::CQuillforgePennaAXCtrlFactory theControlFactory;
CQuillforgePennaAXPropPage::CQuillforgePennaAXPropPageFactory thePropPageFactory;
