#pragma once
#include <xercesc/parsers/XercesDOMParser.hpp>

// The deepest nesting of elements and entity references that Sign accepts.
// Building the DOM (an entity reference is made read-only subtree-deep),
// serialising it, the enveloped-signature transform and canonicalisation
// each recurse once per level. On a 32-bit thread a level costs 110-150
// bytes of stack (an unlimited document overflowed the 1 MB default stack at
// about 7,000 levels of entity references and 10,000 of elements), so this
// depth needs under 200 KB: it leaves most of a 1 MB stack to the host's own
// frames and still fits a host thread of a quarter of that size. Real
// documents nest a few tens of levels deep.
constexpr XMLSize_t kMaximumNestingDepth = 1000;

// The most text that entity references in content may add to a document,
// in UTF-16 code units, nested references included. The parser limits only
// the number of references; each of them copies its entity's whole text into
// the tree, so one large entity referenced many times would fill the host's
// address space. Documents that use entities at all expand them to a few
// kilobytes.
constexpr XMLSize_t kMaximumEntityText = 1000000;

// A DOM parser that ends the parse with a fatal error at the first element or
// entity reference nested deeper than kMaximumNestingDepth, so that nothing
// recursive, its own DOM building included, ever sees such a document, and
// at the first entity reference that takes the entities' text past
// kMaximumEntityText, and at the first element that the DTD's defaults leave
// with two attributes of one name.
class LimitedDOMParser : public XERCES_CPP_NAMESPACE::XercesDOMParser {
public:
    using XercesDOMParser::XercesDOMParser;

    void startElement(const XERCES_CPP_NAMESPACE::XMLElementDecl& elemDecl, const unsigned int urlId,
                      const XMLCh* const elemPrefix,
                      const XERCES_CPP_NAMESPACE::RefVectorOf<XERCES_CPP_NAMESPACE::XMLAttr>& attrList,
                      const XMLSize_t attrCount, const bool isEmpty, const bool isRoot) override;
    void endElement(const XERCES_CPP_NAMESPACE::XMLElementDecl& elemDecl, const unsigned int urlId, const bool isRoot,
                    const XMLCh* const elemPrefix) override;
    void startEntityReference(const XERCES_CPP_NAMESPACE::XMLEntityDecl& entDecl) override;
    void endEntityReference(const XERCES_CPP_NAMESPACE::XMLEntityDecl& entDecl) override;

private:
    // True where the level may go to the DOM; a level refused here has its
    // end refused too, so that the DOM builder's own nesting stays balanced.
    bool Enter();
    bool Leave();
    void Refuse();

    XMLSize_t m_depth = 0;
    XMLSize_t m_refusedDepth = 0;
    XMLSize_t m_entityText = 0;
};
