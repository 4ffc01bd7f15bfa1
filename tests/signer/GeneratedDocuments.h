#pragma once
#include <string>

// A well-formed document made from the seed, the same text for the same
// seed: namespaces default, prefixed, undeclared with xmlns="" and declared
// again, xml:* attributes, character references to CR, TAB and LF in text
// and attributes, CDATA, comments, processing instructions inside and
// outside the root, DTD entities and attribute defaults, characters outside
// the BMP (also in namespace names, which order attributes), prefixes that
// begin with "xmlns", xml:base references to join.
// For libxml2: every element that the text writes (not those of entities)
// also carries Id="apex-N", N counting from 0 in document order, so that a
// check outside can find the same element; namespace names are ASCII and
// entity text holds no literal CR (libxml2 refuses to canonicalise other
// namespace names, and turns such a CR into a line feed where XML keeps
// it).
enum class GeneratedFor { TheLibraries, Libxml2 };
std::wstring GeneratedDocument(unsigned seed, GeneratedFor use = GeneratedFor::TheLibraries);
