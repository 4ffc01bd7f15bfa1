#include "NamespaceNames.h"

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

XERCES_CPP_NAMESPACE_USE

namespace {

bool IsAsciiLetter(XMLCh c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// RFC 3986: scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ), then ":".
bool HasScheme(const XMLCh* name)
{
    if (!IsAsciiLetter(name[0]))
        return false;
    for (const XMLCh* c = name + 1; *c; ++c) {
        if (*c == u':')
            return true;
        if (!IsAsciiLetter(*c) && !(*c >= u'0' && *c <= u'9') && *c != u'+' && *c != u'-' && *c != u'.')
            return false;
    }
    return false;
}

const XMLCh* RelativeNameDeclaredOn(const DOMElement* element)
{
    const DOMNamedNodeMap* attributes = element->getAttributes();
    for (XMLSize_t i = 0, count = attributes->getLength(); i < count; ++i) {
        const DOMNode* attribute = attributes->item(i);
        if (!XMLString::equals(attribute->getNamespaceURI(), XMLUni::fgXMLNSURIName))
            continue;
        const XMLCh* name = attribute->getNodeValue();
        if (*name && !HasScheme(name))
            return name;
    }
    return nullptr;
}

// Above entity reference nodes, which hold the elements of their entity.
const DOMElement* ParentElement(const DOMElement* element)
{
    const DOMNode* parent = element->getParentNode();
    while (parent->getNodeType() != DOMNode::ELEMENT_NODE)
        parent = parent->getParentNode();
    return static_cast<const DOMElement*>(parent);
}

// The next element in document order within the root's subtree, without
// recursion: documents nest up to the parser's limit. The element axes see
// through entity references.
const DOMElement* NextElement(const DOMElement* element, const DOMElement* root)
{
    if (const DOMElement* child = element->getFirstElementChild())
        return child;
    for (; element != root; element = ParentElement(element))
        if (const DOMElement* sibling = element->getNextElementSibling())
            return sibling;
    return nullptr;
}

}  // namespace

const XMLCh* FirstRelativeNamespaceName(const DOMElement* root)
{
    for (const DOMElement* element = root; element; element = NextElement(element, root))
        if (const XMLCh* name = RelativeNameDeclaredOn(element))
            return name;
    return nullptr;
}
