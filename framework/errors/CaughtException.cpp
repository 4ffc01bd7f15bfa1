#include "CaughtException.h"

#include "Exceptions.h"

#include <new>

HRESULT ResultFromCaughtException() noexcept
{
    try {
        throw;
    } catch (CException* e) {
        const bool outOfMemory = dynamic_cast<CMemoryException*>(e) != nullptr;
        e->Delete();
        return outOfMemory ? E_OUTOFMEMORY : E_FAIL;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}
