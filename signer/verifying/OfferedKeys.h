#pragma once
#include "CryptOwners.h"
#include "VerificationKeys.h"

#include <windows.h>
#include <wincrypt.h>

#include <xercesc/dom/DOMElement.hpp>

#include <vector>

// A key that KeyInfo offers for the signature value, and the certificate it
// came from (a context of the document's store), null for a KeyValue.
struct OfferedKey {
    VerificationKey key;
    UniqueCertContext certificate;
};

// The keys of KeyInfo in the order they are tried: each X509Certificate's,
// then KeyValue's (RSAKeyValue, dsig11:ECKeyValue; DSAKeyValue comes back
// as a refusal). Every certificate goes into `store`, whose chain material
// they are. RetrievalMethod and KeyName are not followed: a key is never
// looked up outside the signature. A value that cannot be read comes back as
// a refusal.
std::vector<OfferedKey> OfferedKeys(const XERCES_CPP_NAMESPACE::DOMElement* keyInfo, HCERTSTORE store);
