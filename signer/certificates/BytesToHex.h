#pragma once
#include <windows.h>

#include <string>

// Upper-case hexadecimal, two characters a byte, no separators.
std::wstring BytesToHex(const BYTE* data, DWORD length);
