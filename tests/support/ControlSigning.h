#pragma once
#include "TestCertificates.h"

#include <oaidl.h>

#include <string>

// Selecting and signing through IDispatch, as a page's script does.

// The three texts that a signing leaves in the control.
struct SignResults {
    std::wstring signedXml;
    std::wstring signature;
    std::wstring signatureWithoutKeyInfo;
    bool operator==(const SignResults& other) const
    {
        return signedXml == other.signedXml && signature == other.signature &&
               signatureWithoutKeyInfo == other.signatureWithoutKeyInfo;
    }
};

SignResults ResultsOf(IDispatch* control);
// True where the call succeeded and answered VARIANT_TRUE.
bool SelectCertificate(IDispatch* control, const TestCertificate& certificate);
bool SignText(IDispatch* control, const wchar_t* xml);
