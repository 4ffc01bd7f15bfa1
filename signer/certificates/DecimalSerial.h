#pragma once
#include <windows.h>

#include <string>

// A certificate's serial number in decimal, from the little-endian bytes
// that CERT_INFO holds (X509SerialNumber is an integer, not the hexadecimal
// that tools show). Read as unsigned, as serial numbers are.
std::wstring DecimalSerial(const BYTE* littleEndian, size_t length);
