#include "HostText.h"

#include "NamespaceNames.h"
#include "ParserSettings.h"
#include "Utf16Text.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <new>
#include <string>

XERCES_CPP_NAMESPACE_USE

namespace {

// A name longer than this is cut in the message: the box shows its start.
constexpr size_t kLongestNameShown = 200;

std::wstring RelativeNamespaceMessage(const XMLCh* name)
{
    std::wstring shown(reinterpret_cast<const wchar_t*>(name));
    if (shown.length() > kLongestNameShown) {
        // Never between the two halves of a pair.
        const bool pairAtCut = IS_HIGH_SURROGATE(shown[kLongestNameShown - 1]);
        shown.replace(kLongestNameShown - (pairAtCut ? 1 : 0), std::wstring::npos, L"...");
    }
    return L"The document declares a relative namespace URI ('" + shown + L"'), which Canonical XML cannot sign.";
}

}  // namespace

HostText::HostText() : m_parser(nullptr, XMLPlatformUtils::fgMemoryManager, nullptr)
{
    ApplySigningParserSettings(m_parser, m_limits);
}

// Lack of memory in the parser library comes as its own exception type, not
// a standard one: it is passed on as std::bad_alloc, as everywhere else.
bool HostText::Parse(std::wstring_view xml, CErrorReporter& errors)
try {
    // A host that read a file with a byte-order mark into its string hands
    // the mark on; it is not part of the document.
    if (!xml.empty() && xml.front() == L'\uFEFF')
        xml.remove_prefix(1);
    m_length = xml.length();
    if (!HasOnlyPairedSurrogates(reinterpret_cast<const char16_t*>(xml.data()), m_length)) {
        errors.Report(L"Error parsing XML document!");
        return false;
    }
    // The parser reads the caller's UTF-16 code units in place.
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), m_length * sizeof(XMLCh), u"XmlSignerInfo",
                             false, XMLPlatformUtils::fgMemoryManager);
    source.setEncoding(XMLUni::fgXMLChEncodingString);
    source.setCopyBufToStream(false);

    m_parser.parse(source);
    if (m_parser.getErrorCount() > 0) {
        errors.Report(L"Error parsing XML document!");
        return false;
    }
    if (const XMLCh* relative = FirstRelativeNamespaceName(Document()->getDocumentElement())) {
        errors.Report(RelativeNamespaceMessage(relative));
        return false;
    }
    return true;
} catch (const OutOfMemoryException&) {
    throw std::bad_alloc();
}
