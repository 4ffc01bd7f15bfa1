// What the control's type library describes: the library, its three types
// and the dispatch interface's members in library order (properties first).
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <olectl.h>

#include "AutomationInterface.h"

inline constexpr wchar_t kLibraryName[] = L"QuillforgePennaAXLib";
inline constexpr wchar_t kLibraryHelp[] = L"QuillforgePennaAX ActiveX Control module";
inline constexpr wchar_t kLibraryHelpFile[] = L"QuillforgePennaAX.hlp";

inline constexpr wchar_t kDispatchName[] = L"_DQuillforgePennaAX";
inline constexpr wchar_t kDispatchHelp[] = L"Dispatch interface for QuillforgePennaAX Control";
inline constexpr wchar_t kEventsName[] = L"_DQuillforgePennaAXEvents";
inline constexpr wchar_t kEventsHelp[] = L"Event interface for QuillforgePennaAX Control";
inline constexpr wchar_t kClassName[] = L"QuillforgePennaAX";
inline constexpr wchar_t kClassHelp[] = L"QuillforgePennaAX Control";

// The dispatch interface's members, from the one description of the interface.
struct LibraryMember {
    const wchar_t* name;
    MEMBERID id;
    VARTYPE type;  // a method's result (VT_EMPTY: none), a property's value
    const DispatchParameter* parameters;
    const wchar_t* help;  // nullptr: no help string
};

#define QUILLFORGE_LIBRARY_METHOD(name, dispid, result, parameters, help, handler) \
    {name, dispid, result, parameters, help},
#define QUILLFORGE_LIBRARY_PROPERTY(name, dispid, type, help, reader, writer) \
    {name, dispid, type, kNoParameters, help},
inline constexpr LibraryMember kDispatchProperties[] = {QUILLFORGE_AUTOMATION_PROPERTIES(QUILLFORGE_LIBRARY_PROPERTY)};
inline constexpr LibraryMember kDispatchMethods[] = {QUILLFORGE_AUTOMATION_METHODS(QUILLFORGE_LIBRARY_METHOD)};
#undef QUILLFORGE_LIBRARY_METHOD
#undef QUILLFORGE_LIBRARY_PROPERTY
