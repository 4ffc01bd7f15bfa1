/*
 * Turns a location path into steps and follows them down a DOM tree. ParseSignatureLocation cuts
 * the text at slashes and hands each piece to ParseStep, which rejects the whole path if one piece
 * is malformed. FindLocation then matches the first step against the root itself and each later
 * step against the children of the element found before it. Prefixes stay as text until matching,
 * since their meaning depends on the element.
 */
#include "SignatureLocation.h"

#include <xercesc/util/XMLChar.hpp>
#include <xercesc/util/XMLString.hpp>

XERCES_CPP_NAMESPACE_USE

namespace {

constexpr unsigned long kLargestPosition = 2147483647;

bool IsNcName(std::u16string_view name)
{
    return !name.empty() && XMLChar1_0::isValidNCName(name.data(), name.size());
}

bool IsDigit(wchar_t c) noexcept
{
    return c >= L'0' && c <= L'9';
}

// "[n]" at the end of a step, with n from 1 to the largest position and no leading zero.
std::optional<unsigned long> ParsePosition(std::wstring_view text)
{
    // Three characters are the least, so "[]" fails and digits.front() below has something to
    // read.
    if (text.size() < 3 || text.front() != L'[' || text.back() != L']')
        return std::nullopt;
    const std::wstring_view digits = text.substr(1, text.size() - 2);
    // Ten digits are at most 9999999999, which the 64-bit value holds without overflow; the range
    // is checked after the loop. The leading-zero rule also refuses "[0]".
    if (digits.size() > 10 || digits.front() == L'0')
        return std::nullopt;
    unsigned long long value = 0;
    for (wchar_t c : digits) {
        if (!IsDigit(c))
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - L'0');
    }
    if (value > kLargestPosition)
        return std::nullopt;
    return static_cast<unsigned long>(value);
}

std::optional<LocationStep> ParseStep(std::wstring_view text)
{
    LocationStep step{{}, {}, 1};
    const size_t bracket = text.find(L'[');
    if (bracket != std::wstring_view::npos) {
        // All text from the first bracket must be one position: "a[1][2]" leaves "1][2" as digits
        // and is refused.
        const std::optional<unsigned long> position = ParsePosition(text.substr(bracket));
        if (!position)
            return std::nullopt;
        step.position = *position;
        text = text.substr(0, bracket);
    }
    const std::u16string name(text.begin(), text.end());
    const size_t colon = name.find(u':');
    if (colon == std::u16string::npos) {
        step.localName = name;
    } else {
        step.prefix = name.substr(0, colon);
        // A second colon stays in the local name, where the NCName check refuses it: "a:b:c" gives
        // "b:c".
        step.localName = name.substr(colon + 1);
        if (!IsNcName(step.prefix))
            return std::nullopt;
    }
    if (!IsNcName(step.localName))
        return std::nullopt;
    return step;
}

// The namespace that the step names, read at the element it is matched against.
bool Matches(const DOMElement* element, const LocationStep& step)
{
    if (!XMLString::equals(element->getLocalName(), step.localName.c_str()))
        return false;
    const XMLCh* namespaceUri = element->getNamespaceURI();
    if (step.prefix.empty()) {
        if (!namespaceUri || !*namespaceUri)
            return true;
        // An element in a namespace matches an unprefixed step only if that namespace is the
        // default one in scope, even when the element itself is written with a prefix.
        return XMLString::equals(element->lookupNamespaceURI(nullptr), namespaceUri);
    }
    const XMLCh* named = element->lookupNamespaceURI(step.prefix.c_str());
    return named && namespaceUri && XMLString::equals(named, namespaceUri);
}

}  // namespace

const wchar_t kMalformedSignatureLocation[] =
    L"Malformed signature location. Accepted: empty for the root, or a path of child steps from the root "
    L"such as /Invoice/ext:UBLExtensions/ext:UBLExtension[1]/ext:ExtensionContent (names with the "
    L"document's prefixes, positions from 1)";

std::optional<std::vector<LocationStep>> ParseSignatureLocation(std::wstring_view path)
{
    std::vector<LocationStep> steps;
    if (path.empty())
        return steps;
    if (path.front() != L'/')
        return std::nullopt;
    size_t at = 1;
    while (true) {
        const size_t slash = path.find(L'/', at);
        const std::wstring_view text =
            path.substr(at, slash == std::wstring_view::npos ? std::wstring_view::npos : slash - at);
        // "/" alone, a doubled slash or a trailing one gives an empty step, which fails the name
        // check.
        std::optional<LocationStep> step = ParseStep(text);
        if (!step)
            return std::nullopt;
        steps.push_back(std::move(*step));
        if (slash == std::wstring_view::npos)
            return steps;
        at = slash + 1;
    }
}

DOMElement* FindLocation(DOMElement* root, const std::vector<LocationStep>& steps)
{
    if (steps.empty())
        return root;
    // A document has one root, so a position above 1 cannot be met.
    if (!Matches(root, steps.front()) || steps.front().position != 1)
        return nullptr;
    DOMElement* current = root;
    for (size_t i = 1; i < steps.size() && current; ++i) {
        unsigned long seen = 0;
        DOMElement* child = current->getFirstElementChild();
        // Only matching children are counted, so position 2 means the second match, whatever
        // elements stand between.
        for (; child; child = child->getNextElementSibling())
            if (Matches(child, steps[i]) && ++seen == steps[i].position)
                break;
        // Null when the children ran out, which ends the loop and becomes the result.
        current = child;
    }
    return current;
}
