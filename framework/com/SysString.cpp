#include "SysString.h"

#include "Exceptions.h"

BSTR AfxAllocSysString(const wchar_t* text, size_t length)
{
    BSTR copy = length <= 0x7FFFFFFFu ? SysAllocStringLen(text, static_cast<UINT>(length)) : nullptr;
    if (!copy)
        AfxThrowMemoryException();
    return copy;
}
