#pragma once
#include "OleControlModule.h"

// The module object: brings the XML libraries up at load and down at unload,
// and hands the error guard the rows for their exceptions.
class CQuillforgePennaAXApp : public COleControlModule {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;
};
