#pragma once
#include <windows.h>
#include <wincrypt.h>

#include "EcCurve.h"
#include "ErrorReporter.h"
#include "SignatureProfile.h"
#include "SigningKeyHandle.h"

// What the signature claims must be what signed it: a signature of the
// method's kind whose KeyInfo names the certificate's key. Each check
// reports its own failure.

// The certificate's public key is of the kind that the profile's method
// signs with: an RSA key, or an elliptic-curve key on one of the curves of
// EcCurve.h, whose curve it gives (null for an RSA key). Otherwise reports
// which kind of key the method needs, or which methods the key signs with; a
// key of any other kind is refused as it always was. Nothing is switched on
// the host's behalf.
bool CertificateKeyFitsMethod(PCCERT_CONTEXT certificate, const SignatureProfile& profile, const EcCurve*& curve,
                              CErrorReporter& errors);

// The private key that the certificate's key link gave, a CSP or a CNG key
// (RSA, or elliptic-curve), is the one that belongs to the certificate's public key; otherwise reports
// it (with the platform's code when the key's public part cannot be read).
bool PrivateKeyBelongsToCertificate(const SigningKeyHandle& key, PCCERT_CONTEXT certificate, CErrorReporter& errors);
