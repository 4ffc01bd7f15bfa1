#pragma once
#include "OleControlModule.h"

// The module object: brings the XML libraries up at load and down at unload.
class CQuillforgePennaAXApp : public COleControlModule {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;
};
