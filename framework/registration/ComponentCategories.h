#pragma once
#include <windows.h>
#include <comcat.h>

// Component category registration through the platform's categories manager
// (per machine) or into the user's classes (per user). Each call stands alone.

// Defines one category with its US English description (at most 127 units;
// longer text is cut).
HRESULT DefineComponentCategory(REFCATID category, const wchar_t* description);
// Records that the control class implements one category.
HRESULT RegisterControlInCategory(REFCLSID control, REFCATID category);
