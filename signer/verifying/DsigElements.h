#pragma once
#include <xercesc/dom/DOMElement.hpp>

#include <string>
#include <vector>

// Reading a signature's elements by namespace and local name: a document
// chooses its own prefixes.
inline constexpr XMLCh kDsigNamespace[] = u"http://www.w3.org/2000/09/xmldsig#";
inline constexpr XMLCh kDsig11Namespace[] = u"http://www.w3.org/2009/xmldsig11#";

bool IsElement(const XERCES_CPP_NAMESPACE::DOMNode* node, const XMLCh* namespaceUri, const XMLCh* localName);

// The element children of `parent` with that name, in document order.
std::vector<XERCES_CPP_NAMESPACE::DOMElement*> ChildElements(const XERCES_CPP_NAMESPACE::DOMElement* parent,
                                                             const XMLCh* namespaceUri, const XMLCh* localName);
XERCES_CPP_NAMESPACE::DOMElement* FirstChildElement(const XERCES_CPP_NAMESPACE::DOMElement* parent,
                                                    const XMLCh* namespaceUri, const XMLCh* localName);
XERCES_CPP_NAMESPACE::DOMElement* FirstElementChild(const XERCES_CPP_NAMESPACE::DOMElement* parent);

// The element's text content; empty for a null element.
std::wstring TextOf(const XERCES_CPP_NAMESPACE::DOMElement* element);
// The attribute's value; empty when it is absent.
std::wstring AttributeText(const XERCES_CPP_NAMESPACE::DOMElement* element, const XMLCh* name);
