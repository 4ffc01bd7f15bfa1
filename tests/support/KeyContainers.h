#pragma once
#include <windows.h>

#include <string>

// The current user's key containers of the default provider of a type, by
// name; nullptr names the user's default container.
bool KeyContainerExists(const wchar_t* container, DWORD providerType);
void DeleteKeyContainer(const wchar_t* container, DWORD providerType);
// A new container of that name (one that was there goes first) holding the
// key of a CryptoAPI private-key blob. Throws std::runtime_error naming what
// failed.
void PutKeyInContainer(const wchar_t* container, DWORD providerType, const std::string& blob);
