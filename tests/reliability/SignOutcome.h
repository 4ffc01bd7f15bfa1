#pragma once
#include "BoxWatcher.h"
#include "ComOwners.h"
#include "ControlSigning.h"

#include <gtest/gtest.h>
#include <oaidl.h>

#include <string>
#include <vector>

// One Sign call through IDispatch with the boxes that it showed, and the
// promise that every call keeps: TRUE with a well-formed signed document, or
// FALSE with exactly one error box and the earlier results untouched.

struct SignOutcome {
    HRESULT hr = E_FAIL;
    bool result = false;
    std::vector<ShownBox> boxes;
    SignResults after;
};

SignOutcome WatchedSign(IDispatch* control, const VARIANT& xml);
SignOutcome WatchedSign(IDispatch* control, const std::wstring& xml);

// The outcome of a call that started with `before` in the control; the
// messages name the case.
::testing::AssertionResult KeptPromise(const SignOutcome& outcome, const SignResults& before);
// FALSE with exactly one error box of that text; nothing changed.
::testing::AssertionResult RefusedWith(const SignOutcome& outcome, const SignResults& before,
                                       const std::wstring& message);

// Well-formed and namespace-well-formed by itself, read without a DTD
// (a parser of the test's own).
bool IsWellFormed(const std::wstring& xml);

std::string Narrow(const std::wstring& text);  // for messages: non-ASCII as '?'
