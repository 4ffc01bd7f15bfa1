#pragma once
#include <xercesc/dom/DOMElement.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One child step of a signature location: "prefix:name[position]".
struct LocationStep {
    std::u16string prefix;  // empty: none
    std::u16string localName;
    unsigned long position;  // 1-based among the children that match
};

// An absolute path of child steps from the root, in XPath's abbreviated
// syntax ("/Invoice/ext:UBLExtensions/ext:UBLExtension[2]"); nothing for a
// malformed one, a position of 0 or above 2147483647 included. Empty text:
// no steps, the root.
std::optional<std::vector<LocationStep>> ParseSignatureLocation(std::wstring_view path);

// The element at the path, each step's prefix read with the declarations
// in scope at the element it is matched against, an unprefixed step
// matching no namespace or the default one in scope; the root for no steps,
// null when there is no such element.
XERCES_CPP_NAMESPACE::DOMElement* FindLocation(XERCES_CPP_NAMESPACE::DOMElement* root,
                                               const std::vector<LocationStep>& steps);

// The failure of a write of a malformed path.
extern const wchar_t kMalformedSignatureLocation[];
