#pragma once
#include <windows.h>

#include <string>

// The framework's own exceptions. They are thrown by pointer; each kind is one
// static instance, so Delete has nothing to free.
class CException {
public:
    CException() = default;
    CException(const CException&) = delete;
    CException& operator=(const CException&) = delete;

    virtual const wchar_t* GetErrorMessage() const noexcept = 0;

    void Delete() noexcept {}

protected:
    ~CException() = default;
};

class CMemoryException final : public CException {
public:
    const wchar_t* GetErrorMessage() const noexcept override { return L"Out of memory."; }
};

[[noreturn]] void AfxThrowMemoryException();
