#pragma once
#include <cstddef>
#include <string>

// Texts that tests of several programs build for Sign: large, deep or
// entity-laden documents made from a short description.

// The part written count times.
std::wstring Repeated(const std::wstring& part, size_t count);
// depth levels of <a> around the text "x".
std::wstring Nested(size_t depth);
// Nested entities that would expand to a billion references.
std::wstring BillionLaughs();
// Each entity's value is an element holding a reference to the next: two
// levels of the document's tree per entity (the reference and the element),
// from a small text. The root element has the given name.
std::wstring EntityChain(size_t entities, const std::wstring& root);
// <r> with attributes a0 to a<count - 1>, each of value "v".
std::wstring ManyAttributes(size_t count);
