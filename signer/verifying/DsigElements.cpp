/*
 * Finds a signature's elements and reads their text and attributes. IsElement is the test that the
 * searches by name share, and they look at direct children only. A null node, parent or element
 * gives false, null or an empty result, so one lookup can feed the next without a check in
 * between.
 */
#include "DsigElements.h"

#include <xercesc/util/XMLString.hpp>

XERCES_CPP_NAMESPACE_USE

bool IsElement(const DOMNode* node, const XMLCh* namespaceUri, const XMLCh* localName)
{
    // The node type comes first: the callers' downcasts to DOMElement rely on it.
    return node && node->getNodeType() == DOMNode::ELEMENT_NODE &&
           XMLString::equals(node->getNamespaceURI(), namespaceUri) &&
           XMLString::equals(node->getLocalName(), localName);
}

std::vector<DOMElement*> ChildElements(const DOMElement* parent, const XMLCh* namespaceUri, const XMLCh* localName)
{
    std::vector<DOMElement*> children;
    for (DOMNode* child = parent ? parent->getFirstChild() : nullptr; child; child = child->getNextSibling()) {
        if (IsElement(child, namespaceUri, localName))
            children.push_back(static_cast<DOMElement*>(child));
    }
    return children;
}

DOMElement* FirstChildElement(const DOMElement* parent, const XMLCh* namespaceUri, const XMLCh* localName)
{
    for (DOMNode* child = parent ? parent->getFirstChild() : nullptr; child; child = child->getNextSibling()) {
        if (IsElement(child, namespaceUri, localName))
            return static_cast<DOMElement*>(child);
    }
    return nullptr;
}

DOMElement* FirstElementChild(const DOMElement* parent)
{
    // Takes an element of any name, passing over white space and comments before it.
    return parent ? parent->getFirstElementChild() : nullptr;
}

std::wstring TextOf(const DOMElement* element)
{
    if (!element)
        return {};
    // Joins the text of all descendants, not just the element's own. The cast below needs wchar_t
    // to be 16 bits wide like XMLCh, as on Windows.
    const XMLCh* text = element->getTextContent();
    return text ? std::wstring(reinterpret_cast<const wchar_t*>(text)) : std::wstring();
}

std::wstring AttributeText(const DOMElement* element, const XMLCh* name)
{
    // The DOM gives an empty string for an absent attribute, so callers can't tell it from an
    // empty one.
    const XMLCh* value = element ? element->getAttribute(name) : nullptr;
    return value ? std::wstring(reinterpret_cast<const wchar_t*>(value)) : std::wstring();
}
