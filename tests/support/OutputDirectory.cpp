/*
 * Creates a directory with its parents once, on construction, and then writes files into it, each
 * replaced whole. Failures to create or write are thrown as std::runtime_error.
 */
#include "OutputDirectory.h"
#include "WindowsText.h"

#include <windows.h>

#include <fstream>
#include <stdexcept>

namespace {

void CreateDirectories(const std::wstring& path)
{
    // The search starts at index 3 to skip a drive root such as "Z:/". "Z:/out/a" creates
    // "Z:/out", then, with end at npos, the whole path.
    for (size_t end = path.find_first_of(L"/\\", 3);; end = path.find_first_of(L"/\\", end + 1)) {
        const std::wstring part = path.substr(0, end);
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot create the output directory");
        if (end == std::wstring::npos)
            return;
    }
}

}  // namespace

OutputDirectory::OutputDirectory(std::wstring path) : m_path(std::move(path))
{
    CreateDirectories(m_path);
}

void OutputDirectory::Write(const std::wstring& fileName, const std::wstring& text) const
{
    WriteBytes(fileName, ToUtf8(text));
}

void OutputDirectory::WriteBytes(const std::wstring& fileName, const std::string& bytes) const
{
    const std::wstring path = m_path + L"/" + fileName;
    std::ofstream file(path.c_str(), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing pushes buffered bytes out, so a failed open, write or flush all show here.
    if (!file.flush())
        throw std::runtime_error("cannot write an output file");
}
