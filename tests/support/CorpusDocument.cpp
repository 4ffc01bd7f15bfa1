/*
 * Finds XML documents on disk and turns their bytes into UTF-16 text. ListCorpus gives the paths
 * that ReadDocumentText takes; that function decides the encoding from a byte-order mark first,
 * then from the XML declaration, and falls back to UTF-8. AsUtf8Document then works on the decoded
 * text, so that its declaration agrees with the text once written as UTF-8.
 */
#include "CorpusDocument.h"

#include "WindowsText.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

std::string ReadBytes(const std::wstring& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read a corpus document");
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::wstring FromLatin1(const std::string& bytes)
{
    std::wstring text;
    // A Latin-1 byte is its own code point. Without the step through unsigned char, a signed char
    // 0xE9 would widen to 0xFFE9.
    for (const char byte : bytes)
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
    return text;
}

// The encoding named by the XML declaration at the start of the bytes, in upper case.
std::string DeclaredEncoding(const std::string& bytes)
{
    if (bytes.rfind("<?xml", 0) != 0)
        return {};
    const std::string declaration = bytes.substr(0, bytes.find("?>"));
    const size_t name = declaration.find("encoding=");
    if (name == std::string::npos)
        return {};
    // "encoding=" has 9 characters, so start lies just past the opening quote and start - 1 is
    // that quote, single or double; the value runs to the next one of the same kind.
    const size_t start = name + 10;
    std::string encoding = declaration.substr(start, declaration.find(declaration[start - 1], start) - start);
    std::transform(encoding.begin(), encoding.end(), encoding.begin(),
                   [](char c) { return static_cast<char>(toupper(c)); });
    return encoding;
}

}  // namespace

std::vector<CorpusFile> ListCorpus(const std::vector<std::wstring>& directories)
{
    std::vector<CorpusFile> files;
    for (const std::wstring& directory : directories) {
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW((directory + L"/*.xml").c_str(), &found);
        // A directory that is missing or has no match adds nothing and is no error.
        if (search == INVALID_HANDLE_VALUE)
            continue;
        do {
            const std::wstring fileName = found.cFileName;
            const std::wstring stem = fileName.substr(0, fileName.size() - 4);
            files.push_back({std::string(stem.begin(), stem.end()), directory + L"/" + fileName});
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // Sorted across all directories together, so the order does not depend on how the file system
    // lists them.
    std::sort(files.begin(), files.end(), [](const CorpusFile& a, const CorpusFile& b) { return a.name < b.name; });
    return files;
}

std::wstring ReadDocumentText(const std::wstring& path)
{
    const std::string bytes = ReadBytes(path);
    if (bytes.rfind("\xFF\xFE", 0) == 0) {
        // Two bytes make one wchar_t on Windows, the mark left out: 8 bytes give 3 characters. An
        // odd last byte is dropped.
        std::wstring text((bytes.size() - 2) / 2, L'\0');
        std::copy_n(bytes.begin() + 2, text.size() * 2, reinterpret_cast<char*>(text.data()));
        return text;
    }
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
        return FromUtf8(bytes.substr(3));
    const std::string encoding = DeclaredEncoding(bytes);
    if (encoding == "ISO-8859-1")
        return FromLatin1(bytes);
    // Throws rather than decode the bytes wrongly as UTF-8.
    if (!encoding.empty() && encoding != "UTF-8")
        throw std::runtime_error("a corpus document names an encoding that the test does not read");
    return FromUtf8(bytes);
}

std::wstring AsUtf8Document(const std::wstring& text)
{
    if (text.rfind(L"<?xml ", 0) != 0 || text.substr(0, text.find(L"?>")).find(L"encoding=") == std::wstring::npos)
        return text;
    const size_t end = text.find(L"?>") + 2;
    const size_t name = text.find(L"encoding=");
    const wchar_t quote = text[name + 9];
    const size_t valueEnd = text.find(quote, name + 10);
    // The closing quote must lie within the declaration; npos, for no quote at all, is also
    // greater than end.
    if (valueEnd > end)
        return text;
    // Replaces the name, the quotes and the value together, so encoding='ISO-8859-1' becomes
    // encoding="UTF-8" and the rest stays as it was.
    return text.substr(0, name) + L"encoding=\"UTF-8\"" + text.substr(valueEnd + 1);
}

std::string CorpusTestName(const CorpusFile& file)
{
    // Names that differ only in replaced characters come out equal: "a-b" and "a.b" both give
    // "a_b".
    std::string name = file.name;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}
