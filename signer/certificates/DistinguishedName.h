#pragma once
#include <windows.h>

#include <string>

// A certificate's name (the DER of an X.501 Name, as CERT_NAME_BLOB holds
// it) in the string form of RFC 4514, written as openssl's
// "-nameopt RFC2253" writes it, since that is what receivers compare with:
// the last RDN first; CN, L, ST, O, OU, C, STREET, DC and UID by name, any
// other type as its dotted OID with the value's DER in hexadecimal; bytes
// outside printable ASCII as \XX. Throws std::invalid_argument for a name
// that is not well-formed DER.
std::wstring DistinguishedNameText(const BYTE* der, size_t length);
