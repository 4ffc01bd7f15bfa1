#pragma once
#include <xercesc/dom/impl/DOMAttrImpl.hpp>
#include <xercesc/framework/XMLFormatter.hpp>
#include <xsec/transformers/TXFMC14n.hpp>

// Our patches' fast paths, each behind a switch that only tests set.
constexpr unsigned kDocumentWalk = 1;      // the reference's canonical document or subtree in one walk of the DOM
constexpr unsigned kNativeUtf16Runs = 2;   // the serialiser's native UTF-16 output
constexpr unsigned kValuesKeptAsText = 4;  // parsed attribute values kept as strings
constexpr unsigned kAllFastPaths = kDocumentWalk | kNativeUtf16Runs | kValuesKeptAsText;

// The libraries' own ways in place of the fast paths named, while it lives;
// every fast path on again after.
class LibraryWays {
public:
    explicit LibraryWays(unsigned fastPathsOff)
    {
        XERCES_CPP_NAMESPACE_USE
        TXFMC14n::setDocumentWalk((fastPathsOff & kDocumentWalk) == 0);
        XMLFormatter::setNativeUTF16Runs((fastPathsOff & kNativeUtf16Runs) == 0);
        DOMAttrImpl::setValuesKeptAsText((fastPathsOff & kValuesKeptAsText) == 0);
    }
    ~LibraryWays()
    {
        XERCES_CPP_NAMESPACE_USE
        TXFMC14n::setDocumentWalk(true);
        XMLFormatter::setNativeUTF16Runs(true);
        DOMAttrImpl::setValuesKeptAsText(true);
    }
    LibraryWays(const LibraryWays&) = delete;
    LibraryWays& operator=(const LibraryWays&) = delete;
};
