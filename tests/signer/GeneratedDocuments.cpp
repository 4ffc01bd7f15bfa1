/*
 * Builds random but reproducible XML text for exercising canonicalisation, by string concatenation
 * with no parser. Document writes the prolog and then one root through Element, which calls
 * Content for its children, and Content calls Element again. The random engine is shared by all
 * these steps, so adding, removing or reordering one draw changes the rest of the document for a
 * given seed. A stack of namespace maps follows the open elements, so prefixes are used on names
 * only where they are bound.
 */
#include "GeneratedDocuments.h"

#include <iterator>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

// clang-format off
const wchar_t* const kUris[] = {
    L"urn:a", L"urn:ab", L"urn:a:b", L"urn:b", L"http://example.com/ns",
    L"urn:\xD83D\xDE00",  // outside the BMP: after every BMP character by code point
    L"urn:\xFFFD", L"urn:\xE000",
};
// clang-format on
constexpr size_t kAsciiUris = 5;
// Prefixes that begin with "xmlns" in any case are reserved, yet allowed;
// one outside ASCII.
const wchar_t* const kPrefixes[] = {L"p", L"q", L"ab", L"a", L"xmlnsfoo", L"XMLNSX", L"\x00E9t"};
// "r" and "c" are the names for which the DTD declares default attributes. A prefixed name such as
// p:c gets none, since a DTD matches the name as written.
const wchar_t* const kElementNames[] = {L"r", L"c", L"d", L"e", L"item"};
// "xmlnsx" is no declaration, though XSECC14n20010315 renders it among them.
const wchar_t* const kAttributeNames[] = {L"a", L"b", L"id", L"z", L"def", L"ba", L"xmlnsx"};
const wchar_t* const kPrefixedLocalNames[] = {L"a", L"b", L"t", L"bz"};

// Pieces of text as written in the document: references that the parser
// resolves, characters that canonical XML escapes, characters of every UTF-8 length.
// clang-format off
const wchar_t* const kTextPieces[] = {
    L"plain", L" ", L"&amp;", L"&lt;", L"&gt;", L">", L"&#13;", L"&#9;", L"&#10;", L"\r\n", L"\r", L"\t",
    L"\n", L"\x00E9", L"\x20AC", L"\xD83D\xDE00", L"\xDBFF\xDFFD", L"&#x1F601;", L"\xFFFD", L"]]&gt;",
    L"'", L"\"", L"&#xD;&#xA;", L"&quot;",
};
// clang-format on
// clang-format off
const wchar_t* const kAttributePieces[] = {
    L"v", L" ", L"&amp;", L"&lt;", L">", L"&quot;", L"&apos;", L"'", L"&#13;", L"&#9;", L"&#10;", L"\t",
    L"\r\n", L"\n", L"\x00E9", L"\xD83D\xDE00", L"&#x10000;", L"\xE000",
};
// clang-format on
// xml:base values that C14N 1.1 joins at a subtree's apex: absolute and
// relative references, with dot segments, a query, a fragment.
// clang-format off
const wchar_t* const kBases[] = {
    L"http://example.org/a/", L"b/", L"c", L"../d/", L"e/..", L"/f/g", L"h/./i/", L"#frag", L"?q", L"..",
    L"j.", L"http://example.org/k/../l/", L"urn:x", L"m/n/../../o",
};
// clang-format on
const wchar_t* const kCdataPieces[] = {L"a<b>", L"&amp;", L"]]", L"]", L"\r\n", L"\t", L"\xD83D\xDE00", L"x"};
// A target may begin with "xml", but "xml" alone, in any case, is reserved and would make the
// document ill-formed.
const wchar_t* const kPiTargets[] = {L"pi", L"app-x", L"xml-stylesheet", L"t"};

constexpr wchar_t kXmlNamespace[] = L"http://www.w3.org/XML/1998/namespace";

class Generator {
public:
    Generator(unsigned seed, GeneratedFor use) : m_random(seed), m_use(use) {}

    std::wstring Document()
    {
        // Decided once per document: Attributes and Content write entity references only when this
        // is set, because an undeclared entity is an error.
        m_dtd = Chance(35);
        std::wstring rootName = kElementNames[Pick(std::size(kElementNames))];
        std::wstring text;
        // The XML declaration is legal only at the very start, so it has to come before the output
        // of Outside.
        if (Chance(30))
            text += L"<?xml version=\"1.0\"?>";
        // Character references in an entity's value are resolved when it is declared, the rest
        // when it is used. So &#38;lt; is stored as &lt;, and av gives "v<w" plus a space in an
        // attribute, its tab being normalised. &#38;#13; likewise stays a reference until use,
        // where &#13; is stored as a bare CR.
        if (m_dtd)
            text += L"<!DOCTYPE " + rootName +
                    L" [<!ENTITY t \"entity &#38;amp; text&#9;x\">"
                    L"<!ENTITY m \"<c a='1'>in <![CDATA[cd<>]]]> entity" +
                    std::wstring(m_use == GeneratedFor::Libxml2 ? L"&#38;#13;" : L"&#13;") +
                    L"</c>tail\">"
                    L"<!ENTITY av \"v&#38;lt;w&#9;\">"
                    L"<!ATTLIST c def CDATA \"dv\" tab CDATA \"a&#9;b\">"
                    L"<!ATTLIST r dflt CDATA \"root default\">]>";
        text += Outside();
        // Element copies the last map, so an empty one must be there before the root.
        m_scopes.assign(1, {});
        text += Element(rootName, 0);
        text += Outside();
        return text;
    }

private:
    // Draws from 0 to count - 1. The count must be at least 1, as 0 would wrap round to the
    // largest size_t. The standard leaves the distribution's algorithm open, so another standard
    // library may give another document for the same seed.
    size_t Pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(m_random); }
    // Chance(35) holds for draws 0 to 34 out of 0 to 99.
    bool Chance(int percent) { return static_cast<int>(Pick(100)) < percent; }

    std::wstring Outside()
    {
        std::wstring text;
        for (size_t i = Pick(3); i > 0; --i)
            text += Chance(50) ? Comment() : Instruction();
        return text;
    }

    // No text piece contains a hyphen. One that ended in a hyphen could stand before the closing
    // "-->" and make the comment ill-formed.
    std::wstring Comment() { return L"<!--" + Text(kTextPieces, 2) + L"-->"; }

    std::wstring Instruction()
    {
        std::wstring pi = L"<?";
        pi += kPiTargets[Pick(std::size(kPiTargets))];
        if (Chance(70))
            pi += L" " + Text(kTextPieces, 3);
        return pi + L"?>";
    }

    // Pieces joined; comments and processing instructions take them as they are.
    template <size_t N>
    std::wstring Text(const wchar_t* const (&pieces)[N], size_t most)
    {
        std::wstring text;
        for (size_t i = 1 + Pick(most); i > 0; --i)
            text += pieces[Pick(N)];
        // Neither "--" nor "?>" may stand in a comment or an instruction.
        for (size_t at; (at = text.find(L"--")) != std::wstring::npos;)
            text.replace(at, 2, L"-x-");
        // The replacement does not contain the pair searched for, so the loop ends.
        for (size_t at; (at = text.find(L"?>")) != std::wstring::npos;)
            text.replace(at, 2, L"? >");
        return text;
    }

    std::map<std::wstring, std::wstring>& Scope() { return m_scopes.back(); }

    // The ASCII names must stay the first kAsciiUris entries of kUris, since the limit is on the
    // index alone.
    std::wstring Uri() { return kUris[Pick(m_use == GeneratedFor::Libxml2 ? kAsciiUris : std::size(kUris))]; }

    // The namespace that a prefix has here; empty when undeclared.
    std::wstring Bound(const std::wstring& prefix) const
    {
        // Each map holds all the bindings in scope, inherited ones too, so the last map is enough.
        // The key L"" is the default namespace.
        const auto found = m_scopes.back().find(prefix);
        return found == m_scopes.back().end() ? std::wstring() : found->second;
    }

    std::wstring Declarations(bool root)
    {
        std::wstring text;
        if (Chance(root ? 50 : 20)) {
            // A default namespace, the one in scope again, or none (xmlns="").
            std::wstring uri = Chance(30) ? L"" : Uri();
            // On a root without an earlier binding this gives xmlns="".
            if (Chance(25))
                uri = Bound(L"");
            text += L" xmlns=\"" + uri + L"\"";
            Scope()[L""] = uri;
        }
        for (size_t i = Pick(root ? 4 : 2); i > 0; --i) {
            const std::wstring prefix = kPrefixes[Pick(std::size(kPrefixes))];
            // A prefix declared twice on one element is ill-formed. The "=" in the search keeps
            // "a" from matching an earlier xmlns:ab.
            if (text.find(L" xmlns:" + prefix + L"=") != std::wstring::npos)
                continue;
            std::wstring uri = Uri();
            if (Chance(30) && !Bound(prefix).empty())
                uri = Bound(prefix);  // declared again with the same namespace
            text += L" xmlns:" + prefix + L"=\"" + uri + L"\"";
            Scope()[prefix] = uri;
        }
        // The xml prefix may be declared only with this very name. It needs no entry in the scope,
        // as Attributes sets its namespace directly.
        if (Chance(5))
            text += std::wstring(L" xmlns:xml=\"") + kXmlNamespace + L"\"";
        return text;
    }

    std::wstring Attributes()
    {
        std::wstring text;
        std::set<std::wstring> names;
        std::set<std::pair<std::wstring, std::wstring>> expanded;
        for (size_t i = Pick(5); i > 0; --i) {
            std::wstring name;
            std::wstring uri;
            std::wstring local;
            const size_t kind = Pick(10);
            if (kind < 5) {
                name = local = kAttributeNames[Pick(std::size(kAttributeNames))];
            } else if (kind < 8) {
                const std::wstring prefix = kPrefixes[Pick(std::size(kPrefixes))];
                uri = Bound(prefix);
                // An unbound prefix uses up its turn, so an element may get fewer attributes than
                // were drawn.
                if (uri.empty())
                    continue;
                local = kPrefixedLocalNames[Pick(std::size(kPrefixedLocalNames))];
                name = prefix + L":" + local;
            } else {
                // xml:foo: an attribute of the xml namespace that C14N 1.1 does not inherit.
                static const wchar_t* const xmlNames[] = {L"lang", L"space", L"base", L"id", L"foo"};
                local = xmlNames[Pick(std::size(xmlNames))];
                name = L"xml:" + local;
                uri = kXmlNamespace;
            }
            // Both checks are needed: with p and q bound to urn:a, p:a and q:a differ as names but
            // are the same attribute {urn:a, a}. Unprefixed names keep an empty namespace, because
            // the default one does not apply to attributes.
            if (!names.insert(name).second || !expanded.insert({uri, local}).second)
                continue;
            std::wstring value;
            if (local == L"space")
                value = Chance(50) ? L"preserve" : L"default";
            else if (local == L"base" && uri == kXmlNamespace)
                value = kBases[Pick(std::size(kBases))];
            else if (m_dtd && Chance(15))
                value = L"&av;";
            else
                value = Text(kAttributePieces, 4);
            text += L" " + name + L"=\"" + value + L"\"";
        }
        return text;
    }

    std::wstring Element(const std::wstring& local, int depth)
    {
        // The element changes its own copy of the parent's bindings, and dropping the copy
        // restores the parent's. Both returns must pop it.
        m_scopes.push_back(m_scopes.back());
        // Runs as its own statement before the name and the attributes are chosen, since both look
        // up bindings that this element may have just declared.
        std::wstring declarations = Declarations(depth == 0);
        std::wstring name = local;
        // The root keeps the name that the DTD's defaults and DOCTYPE give it.
        if (depth > 0 && Chance(40)) {
            const std::wstring prefix = kPrefixes[Pick(std::size(kPrefixes))];
            if (!Bound(prefix).empty())
                name = prefix + L":" + local;
        }
        std::wstring text = L"<" + name + declarations + Attributes();
        // Numbered before the children are generated, so a parent's number is lower than theirs.
        // "Id" does not clash with the "id" in kAttributeNames, as XML names are case-sensitive.
        if (m_use == GeneratedFor::Libxml2)
            text += L" Id=\"apex-" + std::to_wstring(m_marked++) + L"\"";
        // Ends the recursion: an element at depth 5 gets no content. The root draws 0 to 9
        // children, others 0 to 5.
        const size_t children = depth >= 5 ? 0 : Pick(depth == 0 ? 10 : 6);
        // Half of the childless elements are written as an empty-element tag and half as a tag
        // pair; canonical XML gives both the same form.
        if (children == 0 && Chance(50)) {
            m_scopes.pop_back();
            return text + L"/>";
        }
        text += L">";
        for (size_t i = 0; i < children; ++i)
            text += Content(depth);
        m_scopes.pop_back();
        return text + L"</" + name + L">";
    }

    std::wstring Content(int depth)
    {
        switch (Pick(11)) {
        case 0:
        case 1:
        case 2:
        case 10:
            return Element(kElementNames[Pick(std::size(kElementNames))], depth + 1);
        case 3:
        case 4:
            return Text(kTextPieces, 5);
        case 5:
            // No CDATA piece begins with ">", so brackets cannot close the section early: "]]" and
            // "]" give "]]]]]>", which closes only at its last three characters.
            return L"<![CDATA[" + Text(kCdataPieces, 4) + L"]]>";
        case 6:
            return Comment();
        case 7:
            return Instruction();
        case 8:
            if (m_dtd)
                return Chance(50) ? L"&t;" : L"&m;";
            return L"&#xD;x&#x9;";
        default:
            return L"<c/>";
        }
    }

    std::mt19937 m_random;
    GeneratedFor m_use;
    unsigned m_marked = 0;
    bool m_dtd = false;
    std::vector<std::map<std::wstring, std::wstring>> m_scopes;
};

}  // namespace

std::wstring GeneratedDocument(unsigned seed, GeneratedFor use)
{
    // A new Generator for each call restarts the random engine and the Id count, so earlier calls
    // have no influence on the text.
    return Generator(seed, use).Document();
}
