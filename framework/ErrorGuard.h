#pragma once
#include "ErrorReporter.h"

#include <utility>

// Runs a guarded operation: any exception that leaves it is reported as
// exactly one failure (library exceptions with their own text, anything
// unknown with unhandledText) and the operation yields false.
bool RunGuardedBody(CErrorReporter& errors, const wchar_t* unhandledText, bool (*body)(void*),
                    void* context) noexcept;

template <class Body>
bool RunGuarded(CErrorReporter& errors, const wchar_t* unhandledText, Body&& body) noexcept
{
    return RunGuardedBody(
        errors, unhandledText,
        [](void* context) -> bool { return (*static_cast<Body*>(context))(); },
        const_cast<void*>(static_cast<const void*>(&body)));
}
