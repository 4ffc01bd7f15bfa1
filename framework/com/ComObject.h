#pragma once
#include <windows.h>
#include <unknwn.h>

#include <memory>

#include "CaughtException.h"

// A factory's creator: builds one object and asks it for iid. The object then
// owns itself through its reference count; a failed query destroys it.
template <class T>
HRESULT AfxCreateComObject(REFIID iid, void** object) noexcept
{
    *object = nullptr;
    std::unique_ptr<T> created;
    try {
        created = std::make_unique<T>();
    } catch (...) {
        return ResultFromCaughtException();
    }
    const HRESULT hr = created->QueryInterface(iid, object);
    if (SUCCEEDED(hr))
        created.release();  // NOLINT(bugprone-unused-return-value): the reference that the query added owns it now
    return hr;
}
