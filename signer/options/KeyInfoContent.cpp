/*
 * Translates between a text of KeyInfo words and the list of items that they name, with one table
 * for both directions. The list keeps the order of the text, so "  X509Chain   KeyValue", parsed
 * and written back, gives "X509Chain KeyValue".
 */
#include "KeyInfoContent.h"

#include "ShortNames.h"

#include <algorithm>

namespace {

const struct {
    KeyInfoItem item;
    const wchar_t* word;
} kWords[] = {
    {KeyInfoItem::KeyValue, L"KeyValue"},
    {KeyInfoItem::X509Certificate, L"X509Certificate"},
    {KeyInfoItem::X509Chain, L"X509Chain"},
    {KeyInfoItem::X509IssuerSerial, L"X509IssuerSerial"},
    {KeyInfoItem::X509SubjectName, L"X509SubjectName"},
};

bool IsSeparator(wchar_t c) noexcept
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

}  // namespace

// Names the words of kWords by hand, so a word added there must be added here too.
const wchar_t kUnknownKeyInfoContent[] =
    L"Unknown or repeated KeyInfo content. Accepted: words separated by spaces, each at most once, from "
    L"KeyValue, X509Certificate, X509Chain, X509IssuerSerial, X509SubjectName; empty for no KeyInfo";

KeyInfoItems DefaultKeyInfoItems()
{
    return {KeyInfoItem::KeyValue, KeyInfoItem::X509Certificate};
}

std::optional<KeyInfoItems> ParseKeyInfoContent(std::wstring_view text)
{
    // Stays empty for a text that is empty or all white space; that is a valid answer, unlike the
    // nullopt of a failure.
    KeyInfoItems items;
    size_t at = 0;
    while (at < text.size()) {
        if (IsSeparator(text[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && !IsSeparator(text[end]))
            ++end;
        const std::wstring_view word = text.substr(at, end - at);
        const auto known = std::find_if(std::begin(kWords), std::end(kWords),
                                        [word](const auto& entry) { return SameShortName(word, entry.word); });
        // One unknown or repeated word refuses the whole text, and the items read before it are
        // discarded.
        if (known == std::end(kWords) || std::find(items.begin(), items.end(), known->item) != items.end())
            return std::nullopt;
        items.push_back(known->item);
        at = end;
    }
    return items;
}

std::wstring KeyInfoContentText(const KeyInfoItems& items)
{
    std::wstring text;
    for (KeyInfoItem item : items) {
        if (!text.empty())
            text += L' ';
        for (const auto& entry : kWords)
            if (entry.item == item)
                text += entry.word;
    }
    return text;
}

bool IsX509Item(KeyInfoItem item) noexcept
{
    // Whatever is not KeyValue counts as X.509, so a new item of another kind would need its own
    // case here.
    return item != KeyInfoItem::KeyValue;
}
