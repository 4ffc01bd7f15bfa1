/*
 * Builds the control's property page from a dialog template and a caption string, and gives its
 * factory a creator and the registration code.
 */
#include "QuillforgePennaAXPropPage.h"

#include "ComObject.h"
#include "Identities.h"
#include "ModuleInstance.h"
#include "Registration.h"
#include "resource.h"

CQuillforgePennaAXPropPage::CQuillforgePennaAXPropPage() noexcept
    : COlePropertyPage(IDD_PROPPAGE_QUILLFORGEPENNAAX, IDS_QUILLFORGEPENNAAX_PPG_CAPTION)
{
}

// The base class still gets the ProgID, although UpdateRegistry passes it to neither registration
// call.
CQuillforgePennaAXPropPage::CQuillforgePennaAXPropPageFactory::CQuillforgePennaAXPropPageFactory() noexcept
    : COleObjectFactory(CLSID_QuillforgePennaAXPropPage, AfxCreateComObject<CQuillforgePennaAXPropPage>,
                        kPropPageProgId)
{
}

BOOL CQuillforgePennaAXPropPage::CQuillforgePennaAXPropPageFactory::UpdateRegistry(BOOL bRegister)
{
    // The page's ProgID stays out of the registry.
    if (!bRegister)
        return AfxOleUnregisterClass(GetClassID(), nullptr);
    // This call has no ProgID argument, which is why the branch above passes null for it.
    return AfxOleRegisterPropertyPageClass(AfxGetInstanceHandle(), GetClassID(), IDS_QUILLFORGEPENNAAX_PPG, 0);
}
