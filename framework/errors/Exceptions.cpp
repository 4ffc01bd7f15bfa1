#include "Exceptions.h"

void AfxThrowMemoryException()
{
    static CMemoryException instance;
    throw static_cast<CException*>(&instance);
}
