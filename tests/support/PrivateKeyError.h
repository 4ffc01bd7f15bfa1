#pragma once
#include "TestCertificates.h"

#include <windows.h>
#include <wincrypt.h>

#include <string>

// What the platform itself answers when asked for the private key of a test
// certificate in "MY": ERROR_SUCCESS when it gives the key, ERROR_NOT_FOUND
// when the certificate is not in the store, else the error code.
DWORD PlatformErrorForKeyOf(const TestCertificate& certificate);

// What the certificate's own key provider answers when asked for a hash
// object of that algorithm: ERROR_SUCCESS when it makes one.
DWORD PlatformErrorForHashOf(const TestCertificate& certificate, ALG_ID hash);

// The control's text for a key that cannot be acquired, with that code.
std::wstring AcquisitionMessageFor(DWORD code);
