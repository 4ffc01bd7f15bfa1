/*
 * Derives the running program's directory from its executable path, keeping the last backslash so
 * that a file name can be appended.
 */
#include "ProgramDirectory.h"

#include <windows.h>

#include <stdexcept>

std::wstring ProgramDirectory()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A length equal to the buffer size means that the path was cut off.
    if (length == 0 || length == MAX_PATH)
        throw std::runtime_error("GetModuleFileName failed");
    const std::wstring text(path, length);
    return text.substr(0, text.find_last_of(L'\\') + 1);
}
