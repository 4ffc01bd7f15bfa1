#pragma once
#include "ErrorReporter.h"

#include <utility>

// Runs a guarded operation: any exception that leaves it is reported as
// exactly one failure (library exceptions with their own text, anything
// unknown with unhandledText) and the operation yields false.
bool RunGuardedBody(CErrorReporter& errors, const wchar_t* unhandledText, bool (*body)(void*), void* context) noexcept;

template <class Body>
bool RunGuarded(CErrorReporter& errors, const wchar_t* unhandledText, Body&& body) noexcept
{
    return RunGuardedBody(
        errors, unhandledText, [](void* context) -> bool { return (*static_cast<Body*>(context))(); },
        const_cast<void*>(static_cast<const void*>(&body)));
}

// Called inside a catch block: reports the exception being handled and
// answers true when it is one of the kinds the reporter knows, or answers
// false and reports nothing.
using LibraryExceptionReporter = bool (*)(CErrorReporter& errors) noexcept;

// The framework knows only its own and the standard exceptions; the module
// hands it the reporter for the libraries it links, before the first guarded
// operation. The reporter's kinds are tried before the framework's own.
void SetLibraryExceptionReporter(LibraryExceptionReporter reporter) noexcept;
