#pragma once
#include <string>

// A directory that a Windows test fills with files for checks on the Linux
// side (the build tree, reached through Wine's drive Z:).
class OutputDirectory {
public:
    // Creates the directory (and its parents) if needed.
    explicit OutputDirectory(std::wstring path);

    // Writes the text as UTF-8, without a byte-order mark; replaces a file of that name.
    void Write(const std::wstring& fileName, const std::wstring& text) const;
    // Writes the bytes as they are; replaces a file of that name.
    void WriteBytes(const std::wstring& fileName, const std::string& bytes) const;

    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};
