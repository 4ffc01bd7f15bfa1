/*
 * Decides which attributes count as Ids and finds, registers or collects them across a document.
 * FindElementsWithId and IdsInDocument make the same walk in document order and share
 * IsIdAttribute, so they agree on what an Id is. RegisterId takes an attribute such as the lookup
 * returns and changes the document's own Id table.
 */
#include "ElementIds.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/util/XMLChar.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <string>

XERCES_CPP_NAMESPACE_USE

namespace {

bool IsIdAttribute(const DOMAttr* attribute)
{
    if (attribute->isId())
        return true;
    const XMLCh* namespaceUri = attribute->getNamespaceURI();
    const XMLCh* name = attribute->getLocalName();
    // Nodes made without namespace support have no local name; such an attribute counts only if it
    // is already marked as an Id.
    if (!name)
        return false;
    // Within a namespace only xml:id counts, so a prefixed attribute like x:Id is passed over.
    if (namespaceUri && *namespaceUri)
        return XMLString::equals(namespaceUri, XMLUni::fgXMLURIName) && XMLString::equals(name, u"id");
    return XMLString::equals(name, u"Id") || XMLString::equals(name, u"ID") || XMLString::equals(name, u"id");
}

DOMAttr* IdAttributeWithValue(const DOMElement* element, const XMLCh* id)
{
    const DOMNamedNodeMap* attributes = element->getAttributes();
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
        auto* attribute = static_cast<DOMAttr*>(attributes->item(i));
        if (IsIdAttribute(attribute) && XMLString::equals(attribute->getValue(), id))
            return attribute;
    }
    return nullptr;
}

}  // namespace

const wchar_t kMalformedReferenceUri[] =
    L"Malformed reference URI. Accepted: empty for the whole document, or # followed by an Id (an XML name "
    L"without a colon), such as #NFe35080599999090910270550010000000011518005123";

bool IsIdReference(std::wstring_view uri)
{
    // A lone "#" has size 1 and is refused here.
    if (uri.size() < 2 || uri.front() != L'#')
        return false;
    const std::u16string name(uri.begin() + 1, uri.end());
    return XMLChar1_0::isValidNCName(name.data(), name.size());
}

// A walk without recursion: documents may nest as deep as the parser allows.
IdLookup FindElementsWithId(DOMDocument* document, const XMLCh* id)
{
    IdLookup found;
    DOMNode* root = document->getDocumentElement();
    for (DOMNode* node = root; node;) {
        if (node->getNodeType() == DOMNode::ELEMENT_NODE) {
            if (DOMAttr* attribute = IdAttributeWithValue(static_cast<DOMElement*>(node), id)) {
                // Counting goes on after the first match, so that a caller can tell a unique Id
                // from a repeated one. An element adds one at most, even if both its Id and ID
                // attributes hold the value.
                if (++found.elements == 1)
                    found.attribute = attribute;
            }
        }
        if (DOMNode* child = node->getFirstChild()) {
            node = child;
            continue;
        }
        // Climbs from a finished subtree to the nearest ancestor with a next sibling. In
        // root(a(b), c), the walk goes from b up to a, then across to c.
        while (node && node != root && !node->getNextSibling())
            node = node->getParentNode();
        // Back at the root nothing is left, and null ends the outer loop.
        node = node && node != root ? node->getNextSibling() : nullptr;
    }
    return found;
}

bool RegisterId(DOMDocument* document, DOMAttr* attribute)
{
    DOMElement* element = attribute->getOwnerElement();
    if (!attribute->isId())
        element->setIdAttributeNode(attribute, true);
    // With a repeated value the document may answer with another element, so the result is
    // checked, not assumed.
    return document->getElementById(attribute->getValue()) == element;
}

std::unordered_set<std::u16string> IdsInDocument(const DOMDocument* document)
{
    std::unordered_set<std::u16string> ids;
    const DOMNode* root = document->getDocumentElement();
    for (const DOMNode* node = root; node;) {
        if (node->getNodeType() == DOMNode::ELEMENT_NODE) {
            const DOMNamedNodeMap* attributes = node->getAttributes();
            for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
                const auto* attribute = static_cast<const DOMAttr*>(attributes->item(i));
                if (IsIdAttribute(attribute))
                    ids.insert(attribute->getValue());
            }
        }
        if (const DOMNode* child = node->getFirstChild()) {
            node = child;
            continue;
        }
        while (node && node != root && !node->getNextSibling())
            node = node->getParentNode();
        node = node && node != root ? node->getNextSibling() : nullptr;
    }
    return ids;
}
