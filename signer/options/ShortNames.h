#pragma once
#include <string_view>

// Short names of the signing options (c14n, KeyValue, ...) are matched
// without regard to letter case; URIs always exactly.
bool SameShortName(std::wstring_view text, std::wstring_view name) noexcept;
