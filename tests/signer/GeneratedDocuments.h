#pragma once
#include <string>

// A well-formed document made from the seed, the same text for the same
// seed: namespaces default, prefixed, undeclared with xmlns="" and declared
// again, xml:* attributes, character references to CR, TAB and LF in text
// and attributes, CDATA, comments, processing instructions inside and
// outside the root, DTD entities and attribute defaults, characters outside
// the BMP (also in namespace names, which order attributes).
std::wstring GeneratedDocument(unsigned seed);
