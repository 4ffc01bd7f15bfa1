#pragma once
#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include <string_view>

// A text parsed with Sign's parser settings and limits; the parser owns the document.
class ParsedAsSign {
public:
    explicit ParsedAsSign(std::wstring_view xml);
    ParsedAsSign(const ParsedAsSign&) = delete;
    ParsedAsSign& operator=(const ParsedAsSign&) = delete;

    // Null when the text is not well-formed.
    XERCES_CPP_NAMESPACE::DOMDocument* Document();

private:
    XERCES_CPP_NAMESPACE::SecurityManager m_limits;  // before the parser, which uses it until its end
    XERCES_CPP_NAMESPACE::XercesDOMParser m_parser;
};
