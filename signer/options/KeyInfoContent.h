#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What KeyInfo holds, item by item in the order written. The X509 items
// share one X509Data, at the place of the first of them.
enum class KeyInfoItem {
    KeyValue,
    X509Certificate,
    X509Chain,  // the certificate, then each intermediate CA of its chain
    X509IssuerSerial,
    X509SubjectName,
};

using KeyInfoItems = std::vector<KeyInfoItem>;

// KeyValue and the certificate, what the control has always written.
KeyInfoItems DefaultKeyInfoItems();
// Words separated by white space, each known (any letter case) and given
// once; nothing for any other text. No words: no KeyInfo.
std::optional<KeyInfoItems> ParseKeyInfoContent(std::wstring_view text);
// The words, as the items are spelt, separated by one space.
std::wstring KeyInfoContentText(const KeyInfoItems& items);
bool IsX509Item(KeyInfoItem item) noexcept;

// The failure of a write of an unknown or repeated word: says what is accepted.
extern const wchar_t kUnknownKeyInfoContent[];
