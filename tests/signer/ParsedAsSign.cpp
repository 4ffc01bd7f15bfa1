/*
 * Parses wide text from memory into a DOM during construction, and gives the document out only
 * when the parser counted no errors.
 */
#include "ParsedAsSign.h"

#include "ParserSettings.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/util/XMLUni.hpp>

XERCES_CPP_NAMESPACE_USE

ParsedAsSign::ParsedAsSign(std::wstring_view xml)
{
    ApplySigningParserSettings(m_parser, m_limits);
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size() * sizeof(XMLCh), u"test text",
                             false);
    // The bytes are XMLCh units already; this overrides whatever encoding the text's own XML
    // declaration names.
    source.setEncoding(XMLUni::fgXMLChEncodingString);
    m_parser.parse(source);
}

DOMDocument* ParsedAsSign::Document()
{
    return m_parser.getErrorCount() == 0 ? m_parser.getDocument() : nullptr;
}
