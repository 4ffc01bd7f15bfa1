/*
 * Shows a framework exception's text in a message box and throws the memory exception.
 */
#include "Exceptions.h"

#include "ErrorBox.h"

int CException::ReportError(UINT type, UINT) const noexcept
{
    return AfxMessageBox(GetErrorMessage(), type);
}

void AfxThrowMemoryException()
{
    // Static, so throwing needs no new exception object when memory is short.
    static CMemoryException instance;
    throw static_cast<CException*>(&instance);
}
