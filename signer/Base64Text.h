#pragma once
#include <xercesc/util/XercesDefs.hpp>

#include <string>
#include <string_view>

// The crypto provider breaks base64 into lines; every base64 value that we
// write is one unbroken line.
std::string Base64OnOneLine(const char* text, size_t length);

// Capacity for the base64 text of a number of that many bytes, as the
// provider writes it (line breaks included).
size_t Base64Capacity(size_t bytes);

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

// Rewrites the element's text content as one unbroken line.
void JoinBase64Lines(XERCES_CPP_NAMESPACE::DOMElement* element);

// Base64 of the bytes, on one line.
std::string EncodeBase64(const unsigned char* bytes, size_t length);
// The bytes of a base64 text without white space, padded to a multiple of
// four; false for anything else.
bool DecodeBase64(std::wstring_view text, std::string& bytes);
