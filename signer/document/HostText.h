#pragma once
#include "DocumentLimits.h"
#include "ErrorReporter.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include <string_view>

// The host's text read as a document, the same way for Sign and Verify: a
// leading byte-order mark dropped, unpaired surrogates refused, the UTF-16
// parsed in place with the signing parser settings and the document limits,
// relative namespace URIs refused. The parser owns the document, which
// lives as long as this object; the text must outlive the parse only.
class HostText {
public:
    HostText();
    HostText(const HostText&) = delete;
    HostText& operator=(const HostText&) = delete;

    // False when the text is not a document that can be signed or checked,
    // with the failure reported.
    bool Parse(std::wstring_view xml, CErrorReporter& errors);

    XERCES_CPP_NAMESPACE::DOMDocument* Document() { return m_parser.getDocument(); }
    // In UTF-16 code units, without the byte-order mark.
    size_t Length() const noexcept { return m_length; }

private:
    XERCES_CPP_NAMESPACE::SecurityManager m_limits;
    LimitedDOMParser m_parser;
    size_t m_length = 0;
};
