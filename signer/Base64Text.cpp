#include "Base64Text.h"

#include <xercesc/dom/DOMElement.hpp>

#include <algorithm>
#include <cstring>

namespace {
template <class Char>
bool IsLineBreak(Char c)
{
    return c == '\r' || c == '\n';
}
}  // namespace

std::string Base64OnOneLine(const char* text, size_t length)
{
    std::string line(text, length);
    line.erase(std::remove_if(line.begin(), line.end(), IsLineBreak<char>), line.end());
    return line;
}

size_t Base64Capacity(size_t bytes)
{
    // The provider's own bound for one number: twice its length plus four.
    return bytes * 2 + 4;
}

void JoinBase64Lines(XERCES_CPP_NAMESPACE::DOMElement* element)
{
    const XMLCh* content = element->getTextContent();
    std::u16string line(content ? content : u"");
    line.erase(std::remove_if(line.begin(), line.end(), IsLineBreak<char16_t>), line.end());
    element->setTextContent(line.c_str());
}
