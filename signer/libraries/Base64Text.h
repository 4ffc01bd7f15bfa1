#pragma once
#include <string>
#include <string_view>

// Base64 of the bytes by the security library's own encoder, which writes
// every value that a signature carries: one unbroken line.
std::string EncodeBase64(const unsigned char* bytes, size_t length);
// The bytes of a base64 text without white space, padded to a multiple of
// four; false for anything else.
bool DecodeBase64(std::wstring_view text, std::string& bytes);
// The same for base64 as a document carries it, where XML white space may
// break the text anywhere.
bool DecodeSpacedBase64(std::wstring_view text, std::string& bytes);
bool DecodeSpacedBase64(std::string_view text, std::string& bytes);
