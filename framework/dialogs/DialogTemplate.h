#pragma once
#include <windows.h>

// The size in pixels of one of the module's dialog templates, as the dialog
// manager lays it out with the template's own font. False where the module
// has no such template.
bool AfxGetDialogTemplateSize(UINT templateId, SIZE& pixels) noexcept;
