#pragma once
#include "ObjectFactory.h"
#include "OlePropertyPage.h"

// The control's one property page: the "General" tab, empty.
class CQuillforgePennaAXPropPage final : public COlePropertyPage {
public:
    class CQuillforgePennaAXPropPageFactory final : public COleObjectFactory {
    public:
        CQuillforgePennaAXPropPageFactory() noexcept;
        BOOL UpdateRegistry(BOOL bRegister) override;
    };

    CQuillforgePennaAXPropPage() noexcept;
};
