#pragma once
#include <windows.h>

// The current user's key containers of the default provider of a type, by
// name; nullptr names the user's default container.
bool KeyContainerExists(const wchar_t* container, DWORD providerType);
void DeleteKeyContainer(const wchar_t* container, DWORD providerType);
