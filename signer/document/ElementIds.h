#pragma once
#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>

#include <string>
#include <string_view>
#include <unordered_set>

// An Id is the value of an attribute declared ID in the document's DTD, of
// xml:id, or of an attribute without a namespace named Id, ID or id (the
// names that xmlsec1, Santuario and .NET look for).

// "#" and an XML NCName: a reference to the element with that Id.
bool IsIdReference(std::wstring_view uri);

struct IdLookup {
    size_t elements = 0;                                 // how many carry the Id
    XERCES_CPP_NAMESPACE::DOMAttr* attribute = nullptr;  // of the first of them
};

// Every element of the document that carries the Id, entity references'
// content included (each use of an entity is an element of its own).
IdLookup FindElementsWithId(XERCES_CPP_NAMESPACE::DOMDocument* document, const XMLCh* id);

// The Id attribute is made the one that getElementById answers, so that the
// signature library resolves the reference to this very element; false when
// the document answers with another one even so.
bool RegisterId(XERCES_CPP_NAMESPACE::DOMDocument* document, XERCES_CPP_NAMESPACE::DOMAttr* attribute);

// Every Id value in the document, entity references' content included.
std::unordered_set<std::u16string> IdsInDocument(const XERCES_CPP_NAMESPACE::DOMDocument* document);

// The failure of a write of another text.
extern const wchar_t kMalformedReferenceUri[];
