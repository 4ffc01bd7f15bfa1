#pragma once
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/SecurityManager.hpp>

// How Sign reads a text: namespaces on, no validation, entity reference
// nodes kept, nothing outside the text ever read, and entity expansions
// bounded by `limits`, which must outlive the parse.
void ApplySigningParserSettings(XERCES_CPP_NAMESPACE::XercesDOMParser& parser,
                                XERCES_CPP_NAMESPACE::SecurityManager& limits);
