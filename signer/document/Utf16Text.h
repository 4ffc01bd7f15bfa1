#pragma once
#include <cstddef>

// Whether every surrogate in the UTF-16 text is one half of a pair. A lone
// one is no character at all, so no XML text can hold it; the parser lets
// some through (just before a terminator), and a lone surrogate in the
// document cannot be written out as UTF-8.
bool HasOnlyPairedSurrogates(const char16_t* text, size_t length);
