#pragma once
#include <windows.h>
#include <oaidl.h>

// A class's automation members as a table: IDispatch looks names up in it and
// routes calls, reads and writes to the handlers. The table ends with an
// entry whose name is null (DISPID -1, no handlers).

// One parameter of a member: its name (for type information) and declared
// type. A parameter list is closed by an entry of type VT_EMPTY.
struct DispatchParameter {
    const wchar_t* name;
    VARTYPE type;
};

struct DispatchEntry {
    enum class Kind { Method, Property };

    const wchar_t* name;
    DISPID dispid;
    Kind kind;
    const DispatchParameter* parameters;
    VARTYPE type;  // a method's result type (VT_EMPTY: none), a property's value type
    // Calls a method or reads a property: arguments converted to the declared
    // types, first parameter first; result is VT_EMPTY on entry.
    void (*call)(void* target, VARIANT* arguments, VARIANT* result);
    // Writes a property: the value converted to the property's type. Null: read-only.
    void (*write)(void* target, VARIANT* value);
};

// Case-insensitive lookup of the first name; further names (parameter names)
// are not known and come back as DISPID_UNKNOWN.
HRESULT DispatchGetIDsOfNames(const DispatchEntry* table, REFIID iid, LPOLESTR* names, UINT count,
                              DISPID* dispids) noexcept;

// Converts the arguments, calls the handler and maps what it throws: the
// framework's out-of-memory exception and std::bad_alloc give E_OUTOFMEMORY,
// other exceptions DISP_E_EXCEPTION with their text in the EXCEPINFO.
HRESULT DispatchInvoke(const DispatchEntry* table, void* target, DISPID dispid, REFIID iid, WORD flags,
                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* argumentError) noexcept;
