#pragma once
#include <windows.h>

#include <string_view>

// Whether a distinguished name written as text (X509IssuerName, as other
// signers write it) is the same name as the DER of an X.501 Name. Names are
// compared as names, not as strings: RFC 4514 text with the leniencies of
// RFC 1779 and CryptoAPI (white space around separators and "=", ";" between
// RDNs, quoted values with \" or "" inside), types by name in any letter
// case, by their aliases (S or ST, E or EMAIL or EMAILADDRESS, ...), as
// dotted OIDs with or without "OID.", values escaped as \c or \XX, or as
// #hex of their DER. The RDNs are compared in order (the last RDN first, as
// RFC 4514 writes them), the values of a multi-valued RDN as a set; a text
// value equals another without regard to letter case or to runs of white
// space, and a value that is not a string only its own DER. Throws
// std::invalid_argument when the text is not a name or names a type that
// has no name here, or when the DER is not well-formed.
bool SameDistinguishedName(std::wstring_view text, const BYTE* der, size_t length);
