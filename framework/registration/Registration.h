#pragma once
#include <windows.h>

// The framework's registration operations: each writes or removes the
// registry entries of one class or of the module's type library.

enum : int {
    afxRegInsertable = 0x0001,          // Insertable keys under the class and the ProgID
    afxRegApartmentThreading = 0x0002,  // ThreadingModel "Apartment"
};

BOOL AfxOleRegisterControlClass(HINSTANCE instance, REFCLSID clsid, const wchar_t* progId, UINT typeNameId,
                                UINT bitmapId, int flags, DWORD miscStatus, REFGUID typeLib, WORD major, WORD minor);
BOOL AfxOleRegisterPropertyPageClass(HINSTANCE instance, REFCLSID clsid, UINT typeNameId, int flags);
// Removes the class key, and the ProgID key where one is given; absent entries count as removed.
BOOL AfxOleUnregisterClass(REFCLSID clsid, const wchar_t* progId);

// Registers the module's own type library resource after checking its identity.
BOOL AfxOleRegisterTypeLib(HINSTANCE instance, REFGUID typeLib);
BOOL AfxOleUnregisterTypeLib(REFGUID typeLib, WORD major, WORD minor, LCID lcid);
