#pragma once
#include <xercesc/dom/DOMElement.hpp>

// The first namespace name declared in the element or below it that is not
// an absolute URI (it has no scheme), in document order; null when there is
// none. Canonical XML must refuse a document that declares one, and
// conforming verifiers cannot read a signature over it. An empty default
// namespace declaration (xmlns="") undeclares and is not relative.
const XMLCh* FirstRelativeNamespaceName(const XERCES_CPP_NAMESPACE::DOMElement* root);
