/*
 * Builds XML by plain concatenation, with Repeated supplying the runs; arguments go in unescaped.
 */
#include "XmlTexts.h"

std::wstring Repeated(const std::wstring& part, size_t count)
{
    std::wstring text;
    text.reserve(part.size() * count);
    for (size_t i = 0; i < count; ++i)
        text += part;
    return text;
}

std::wstring Nested(size_t depth)
{
    return Repeated(L"<a>", depth) + L"x" + Repeated(L"</a>", depth);
}

std::wstring BillionLaughs()
{
    std::wstring xml = L"<!DOCTYPE lolz [<!ENTITY lol0 \"lol\">";
    // Each entity refers ten times to the one before, so lol1 yields 10 copies of "lol" and lol9
    // yields 10^9.
    for (int i = 1; i <= 9; ++i)
        xml += L"<!ENTITY lol" + std::to_wstring(i) + L" \"" + Repeated(L"&lol" + std::to_wstring(i - 1) + L";", 10) +
               L"\">";
    return xml + L"]><lolz>&lol9;</lolz>";
}

std::wstring EntityChain(size_t entities, const std::wstring& root)
{
    std::wstring xml = L"<!DOCTYPE " + root + L" [";
    // With entities = 2, e0 is <a>&e1;</a>, e1 is <a>&e2;</a> and e2, added after the loop, ends
    // the chain with "x". With 0, e0 itself is "x".
    for (size_t i = 0; i < entities; ++i)
        xml += L"<!ENTITY e" + std::to_wstring(i) + L" \"<a>&e" + std::to_wstring(i + 1) + L";</a>\">";
    return xml + L"<!ENTITY e" + std::to_wstring(entities) + L" \"x\">]><" + root + L">&e0;</" + root + L">";
}

std::wstring ManyAttributes(size_t count)
{
    std::wstring xml = L"<r";
    for (size_t i = 0; i < count; ++i)
        xml += L" a" + std::to_wstring(i) + L"=\"v\"";
    return xml + L"/>";
}
