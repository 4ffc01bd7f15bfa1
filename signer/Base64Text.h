#pragma once
#include <windows.h>

#include <xercesc/util/XercesDefs.hpp>

#include <string>
#include <vector>

// The crypto provider breaks base64 into lines; every base64 value that we
// write is one unbroken line.
std::string Base64OnOneLine(const char* text, size_t length);

// Capacity for the base64 text of a number of that many bytes, as the
// provider writes it (line breaks included).
size_t Base64Capacity(size_t bytes);

// Base64 of raw bytes on one line, made by the platform.
std::string Base64OfBytes(const BYTE* bytes, size_t length);
// The bytes of a base64 text; none when it is not base64.
std::vector<BYTE> BytesOfBase64(const char* text, size_t length);

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

// Rewrites the element's text content as one unbroken line.
void JoinBase64Lines(XERCES_CPP_NAMESPACE::DOMElement* element);
