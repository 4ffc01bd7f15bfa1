#pragma once
#include <windows.h>
#include <wincrypt.h>

#include <string>

// The certificate's issuer as an RFC 4514 string, as
// `openssl x509 -issuer -nameopt RFC2253` prints it: the last RDN first.
std::wstring IssuerNameRfc4514(PCCERT_CONTEXT certificate);

// The certificate's serial number in decimal.
std::wstring SerialNumberDecimal(PCCERT_CONTEXT certificate);
