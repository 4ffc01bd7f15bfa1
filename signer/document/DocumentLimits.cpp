/*
 * Keeps one count of open levels for elements and entity references together, and a running total
 * of entity text. Start events go through Enter and end events through Leave, and the DOM builder
 * in the base class sees an event only when these return true. Each Enter therefore needs exactly
 * one Leave, in reverse order.
 */
#include "DocumentLimits.h"

#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/framework/XMLElementDecl.hpp>
#include <xercesc/framework/XMLEntityDecl.hpp>
#include <xercesc/framework/XMLErrorCodes.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/util/XMLString.hpp>

#include <algorithm>
#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace {

bool SharesAName(DOMNamedNodeMap* attributes)
{
    // The pointers refer to names held by the DOM nodes. Sorting puts equal names side by side, so
    // one pass over neighbours finds a repeat.
    std::vector<const XMLCh*> names;
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i)
        names.push_back(attributes->item(i)->getNodeName());
    std::sort(names.begin(), names.end(),
              [](const XMLCh* a, const XMLCh* b) { return XMLString::compareString(a, b) < 0; });
    return std::adjacent_find(names.begin(), names.end(),
                              [](const XMLCh* a, const XMLCh* b) { return XMLString::equals(a, b); }) != names.end();
}

}  // namespace

bool LimitedDOMParser::Enter()
{
    // Once a level is refused, everything inside it is refused too, whatever m_depth says.
    if (m_refusedDepth == 0 && m_depth < kMaximumNestingDepth) {
        ++m_depth;
        return true;
    }
    // Raised before Refuse, which may throw. Only the outermost refused level reports: level 1001
    // makes the count 1, its child 2.
    if (++m_refusedDepth == 1)
        Refuse();
    return false;
}

void LimitedDOMParser::Refuse()
{
    // Counts as the parse's error; with exit on the first fatal error it
    // throws to the scanner, which ends the parse.
    getScanner()->emitError(XMLErrs::InvalidDocumentStructure);
}

bool LimitedDOMParser::Leave()
{
    // Inner levels end first, so refused ones are used up before an accepted one is closed.
    if (m_refusedDepth > 0) {
        --m_refusedDepth;
        return false;
    }
    --m_depth;
    return true;
}

void LimitedDOMParser::startElement(const XMLElementDecl& elemDecl, const unsigned int urlId,
                                    const XMLCh* const elemPrefix, const RefVectorOf<XMLAttr>& attrList,
                                    const XMLSize_t attrCount, const bool isEmpty, const bool isRoot)
{
    if (Enter()) {
        XercesDOMParser::startElement(elemDecl, urlId, elemPrefix, attrList, attrCount, isEmpty, isRoot);
        // Defaults from the DTD for prefixed attributes can leave the element
        // two attributes of one name, which no text can hold.
        if (elemDecl.hasAttDefs() && SharesAName(getCurrentNode()->getAttributes()))
            Refuse();
    }
    // An empty element gets no end event.
    if (isEmpty)
        Leave();
}

void LimitedDOMParser::endElement(const XMLElementDecl& elemDecl, const unsigned int urlId, const bool isRoot,
                                  const XMLCh* const elemPrefix)
{
    if (Leave())
        XercesDOMParser::endElement(elemDecl, urlId, isRoot, elemPrefix);
}

void LimitedDOMParser::startEntityReference(const XMLEntityDecl& entDecl)
{
    // Added on each reference, repeats included: with an entity of 300,000 units the fourth
    // reference reaches 1,200,000 and is refused.
    m_entityText += entDecl.getValueLen();
    if (m_entityText > kMaximumEntityText)
        Refuse();
    if (Enter())
        XercesDOMParser::startEntityReference(entDecl);
}

void LimitedDOMParser::endEntityReference(const XMLEntityDecl& entDecl)
{
    if (Leave())
        XercesDOMParser::endEntityReference(entDecl);
}
