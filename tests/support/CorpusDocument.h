#pragma once
#include <string>
#include <vector>

// One document of the corpus: its name (the file name without ".xml") and
// where it is.
struct CorpusFile {
    std::string name;
    std::wstring path;
};

// The document's name as a test's name: every character but a letter or
// digit becomes '_'.
std::string CorpusTestName(const CorpusFile& file);

// Every *.xml file of the directories, ordered by name.
std::vector<CorpusFile> ListCorpus(const std::vector<std::wstring>& directories);

// The text that the file means, as a page hands it to the control: UTF-16
// decoded from the file's own encoding (a byte-order mark, or the encoding
// that its XML declaration names; UTF-8 otherwise).
std::wstring ReadDocumentText(const std::wstring& path);

// The same text as a UTF-8 file says it: an XML declaration naming another
// encoding names UTF-8 instead.
std::wstring AsUtf8Document(const std::wstring& text);
