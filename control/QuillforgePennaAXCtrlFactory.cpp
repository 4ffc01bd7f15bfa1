/*
 * Gives the control its class factory: the constructor ties the class identifier and ProgID to a
 * creator function, and UpdateRegistry adds or removes the registry entries for that pair.
 */
#include "QuillforgePennaAXCtrl.h"

#include "ComObject.h"
#include "Identities.h"
#include "ModuleInstance.h"
#include "Registration.h"
#include "resource.h"

CQuillforgePennaAXCtrl::CQuillforgePennaAXCtrlFactory::CQuillforgePennaAXCtrlFactory() noexcept
    : COleObjectFactory(CLSID_QuillforgePennaAX, AfxCreateComObject<CQuillforgePennaAXCtrl>, kControlProgId)
{
}

BOOL CQuillforgePennaAXCtrl::CQuillforgePennaAXCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    if (!bRegister)
        return AfxOleUnregisterClass(GetClassID(), GetProgID());
    // The library identifier and version are the constants that MakeTypeLib.cpp stamps into the
    // .tlb, so the two must change together.
    return AfxOleRegisterControlClass(AfxGetInstanceHandle(), GetClassID(), GetProgID(), IDS_QUILLFORGEPENNAAX,
                                      IDB_QUILLFORGEPENNAAX, afxRegInsertable | afxRegApartmentThreading, kMiscStatus,
                                      LIBID_QuillforgePennaAXLib, kTypeLibMajor, kTypeLibMinor);
}
