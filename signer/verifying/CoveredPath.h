#pragma once
#include <xercesc/dom/DOMNode.hpp>

#include <string>

// Where a reference's node sits, as the report shows it so that a host sees
// what was signed, not what it expects: "/" for the document, else the
// elements' qualified names from the root down, each with its position
// among same-named siblings where it has any ("/r/item[2]/ds:Object").
std::wstring CoveredPath(const XERCES_CPP_NAMESPACE::DOMNode* node);
