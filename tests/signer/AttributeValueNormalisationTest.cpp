// Attribute values as XML 1.0 normalises them: literal white space becomes a
// space, a character reference gives its character, and only in a value
// that is not CDATA are spaces then trimmed and collapsed. A tab, line feed
// or carriage return written as a reference is part of the value whatever
// its type, as Canonical XML's own example of character modifications shows.
#include "ParsedAsSign.h"

#include <gtest/gtest.h>

#include <string>

XERCES_CPP_NAMESPACE_USE

namespace {

std::u16string ValueOfA(const std::wstring& xml)
{
    ParsedAsSign parsed(xml);
    DOMDocument* document = parsed.Document();
    if (!document)
        return u"(not well-formed)";
    const XMLCh* value = document->getDocumentElement()->getAttribute(u"a");
    return value ? value : u"(none)";
}

TEST(AttributeValueNormalisation, KeepsReferencedWhiteSpaceInEveryType)
{
    const std::wstring nmtokens = L"<!DOCTYPE d [<!ATTLIST d a NMTOKENS #IMPLIED>]>";
    const struct {
        const char* name;
        std::wstring xml;
        std::u16string value;
    } cases[] = {
        {"NMTOKENS with references", nmtokens + L"<d a='   A   &#x20;&#13;&#xa;&#9;   B   '/>", u"A \r\n\t B"},
        {"ID with references",
         L"<!DOCTYPE d [<!ATTLIST d a ID #IMPLIED>]><d a=' &apos;   &#x20;&#13;&#xa;&#9;   &apos; '/>", u"' \r\n\t '"},
        {"NMTOKENS, literal white space", nmtokens + L"<d a='&#x20; A\t\n\r B  '/>", u"A B"},
        {"NMTOKENS, referenced spaces only", nmtokens + L"<d a='&#x20;A&#x20;&#x20;B&#x20;'/>", u"A B"},
        {"CDATA keeps every character", L"<d a=' A &#9;&#10;\tB '/>", u" A \t\n B "},
        {"DTD default with a reference", L"<!DOCTYPE d [<!ATTLIST d a NMTOKENS \"  A &#9;  B  \">]><d/>", u"A \t B"},
        {"DTD default, literal white space", L"<!DOCTYPE d [<!ATTLIST d a NMTOKENS \"  A \t\n B \">]><d/>", u"A B"},
        // The entity's text is a reference, read again where the entity is used.
        {"entity text holding a reference",
         L"<!DOCTYPE d [<!ENTITY t \"&#38;#9;\"><!ATTLIST d a NMTOKENS #IMPLIED>]><d a=' A &t; B '/>", u"A \t B"},
        // The reference was read in the entity's declaration: a literal tab is used.
        {"entity text holding a tab",
         L"<!DOCTYPE d [<!ENTITY t \"&#9;\"><!ATTLIST d a NMTOKENS #IMPLIED>]><d a=' A &t; B '/>", u"A B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ValueOfA(c.xml), c.value);
    }
}

}  // namespace
