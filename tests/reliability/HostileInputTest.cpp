// Texts that a page may hand to Sign, however broken or hostile: each call
// ends with TRUE and a well-formed signed document, or with FALSE, one error
// box and the earlier results in place. Nothing outside the text is read.
#include "ControlTest.h"
#include "DocumentLimits.h"
#include "LocalListener.h"
#include "OutputDirectory.h"
#include "SignOutcome.h"
#include "TestCertificates.h"
#include "XmlTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr wchar_t kSecret[] = L"LEAKED-SECRET-CONTENT";

// What a text must end in: TRUE, or FALSE with that box.
const std::wstring kSigns;
const std::wstring kParseError(L"Error parsing XML document!");

std::wstring RelativeNamespace(const std::wstring& shown)
{
    return L"The document declares a relative namespace URI ('" + shown + L"'), which Canonical XML cannot sign.";
}

// One 100 KB entity referenced 10,000 times: a 1 MB text that expands to 1 GB.
std::wstring QuadraticBlowup()
{
    return L"<!DOCTYPE r [<!ENTITY big \"" + std::wstring(100 * 1024, L'x') + L"\">]><r>" + Repeated(L"&big;", 10000) +
           L"</r>";
}

std::wstring BinaryGarbage()
{
    std::mt19937 random(20261222);
    std::wstring text;
    for (int i = 0; i < 4096; ++i)
        text += static_cast<wchar_t>(1 + random() % 0xFFFF);
    return text;
}

// Files that a document may try to read: their content must never show.
struct LocalFiles {
    LocalFiles()
    {
        wchar_t directory[MAX_PATH];
        GetTempPathW(MAX_PATH, directory);
        entity = std::wstring(directory) + L"quillforge-reliability-entity.txt";
        dtd = std::wstring(directory) + L"quillforge-reliability.dtd";
        missing = std::wstring(directory) + L"quillforge-reliability-missing.dtd";
        Write(entity, "LEAKED-SECRET-CONTENT");
        Write(dtd, "<!ENTITY leak \"LEAKED-SECRET-CONTENT\">");
        DeleteFileW(missing.c_str());
    }
    ~LocalFiles()
    {
        DeleteFileW(entity.c_str());
        DeleteFileW(dtd.c_str());
    }
    // The file whose content would show in the document: the entity's own, or a DTD's.
    const std::wstring& Named(const char* form) const { return std::string(form) == "external entity" ? entity : dtd; }
    static void Write(const std::wstring& path, const char* content)
    {
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, content, static_cast<DWORD>(strlen(content)), &written, nullptr);
        CloseHandle(file);
    }

    std::wstring entity, dtd, missing;
};

std::wstring FileUrl(std::wstring path)
{
    for (wchar_t& c : path)
        if (c == L'\\')
            c = L'/';
    return L"file:///" + path;
}

std::wstring FileStem(const char* name)
{
    std::wstring stem;
    for (const char* c = name; *c; ++c)
        if (isalnum(static_cast<unsigned char>(*c)))
            stem += static_cast<wchar_t>(*c);
        else if (*c == ' ' && !stem.empty() && stem.back() != L'-')
            stem += L'-';
    return stem;
}

// Read by xmlsec1 on the Linux side: <case>.<certificate>.signed.xml.
const OutputDirectory& SignedOutput()
{
    static const OutputDirectory directory(RELIABILITY_SIGNED_OUTPUT_DIR);
    return directory;
}

class HostileInput : public SigningControlTest {
protected:
    void SetUp() override
    {
        SigningControlTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(SelectCertificate(m_control.get(), Rsa2048Certificate()));
        ASSERT_TRUE(SignText(m_control.get(), L"<doc>first</doc>"));
        m_first = ResultsOf(m_control.get());
        ASSERT_TRUE(m_listener.Listening());
    }

    // Every case starts from the same earlier results.
    SignOutcome SignAfterFirst(const std::wstring& xml)
    {
        EXPECT_TRUE(SignText(m_control.get(), L"<doc>first</doc>"));
        return WatchedSign(m_control.get(), xml);
    }

    SignResults m_first;
    LocalListener m_listener;
    LocalFiles m_files;
};

struct HostileCase {
    const char* name;
    std::wstring xml;
    std::wstring refusal;        // kSigns: TRUE
    bool verifyOutside = false;  // small enough for xmlsec1 on the Linux side
};

TEST_F(HostileInput, EveryTextEndsAsPromised)
{
    const std::wstring pe = L"<!DOCTYPE r [<!ENTITY % p SYSTEM \"";
    const HostileCase cases[] = {
        {"truncated", L"<r><a>text</a", kParseError},
        {"truncated in a tag", L"<r><a b=\"", kParseError},
        {"unbalanced", L"<r><a></r></a>", kParseError},
        {"end tag only", L"</r>", kParseError},
        {"name starting with a digit", L"<1r/>", kParseError},
        {"name with a bad character", L"<r><a!b/></r>", kParseError},
        {"duplicate attribute", L"<r a=\"1\" a=\"2\"/>", kParseError},
        {"character reference to NUL", L"<r>&#0;</r>", kParseError},
        {"character reference to a surrogate", L"<r>&#xD800;</r>", kParseError},
        {"character reference past Unicode", L"<r>&#x110000;</r>", kParseError},
        {"character reference not a number", L"<r>&#xZZ;</r>", kParseError},
        {"control character", L"<r>\x0001</r>", kParseError},
        {"lone high surrogate", L"<r>a\xD800</r>", kParseError},
        {"lone low surrogate", L"<r>\xDC00x</r>", kParseError},
        {"reversed surrogates", L"<r>\xDC00\xD800</r>", kParseError},
        {"lone surrogate in a name", L"<r\xD800/>", kParseError},
        // The parser lets a lone surrogate through just before a terminator,
        // and writing such text out never ended.
        {"lone high surrogate ending an instruction in the root", L"<r><?pi \xD800?></r>", kParseError},
        {"lone high surrogate ending an instruction outside the root", L"<?pi \xD800?><r/>", kParseError},
        {"lone high surrogate ending a DTD default", L"<!DOCTYPE r [<!ATTLIST r a CDATA \"x\xD800\">]><r/>",
         kParseError},
        {"lone high surrogate ending an entity's text", L"<!DOCTYPE r [<!ENTITY e \"x\xD800\">]><r>&e;</r>",
         kParseError},
        {"lone high surrogate ending a comment", L"<r><!--c\xD800--></r>", kParseError},
        {"lone high surrogate ending a CDATA section", L"<r><![CDATA[c\xD800]]></r>", kParseError},
        {"lone high surrogate ending an attribute value", L"<r a=\"v\xD800\"/>", kParseError},
        {"lone high surrogate ending a text node", L"<r>t\xD800<a/></r>", kParseError},
        {"lone high surrogate ending the text", L"<r/>\xD800", kParseError},
        {"lone low surrogate in a comment outside the root", L"<!--\xDC00--><r/>", kParseError},
        {"noncharacter FFFF", L"<r>\xFFFF</r>", kParseError},
        {"binary garbage", BinaryGarbage(), kParseError},
        {"garbage after the root", L"<r/>garbage", kParseError},
        {"paired surrogates", L"<r a=\"\xD83D\xDE00\">\xD83D\xDE00</r>", kSigns, true},
        {"empty", L"", kParseError},
        {"billion laughs", BillionLaughs(), kParseError},
        {"quadratic blowup", QuadraticBlowup(), kParseError},
        // 10,000 expansions (the limit) of 100 KB in one value would be 1 GB.
        {"quadratic blowup in an attribute",
         L"<!DOCTYPE r [<!ENTITY big \"" + std::wstring(100 * 1024, L'x') + L"\">]><r a=\"" +
             Repeated(L"&big;", 10000) + L"\"/>",
         kParseError},
        {"entity text in attributes at the bound",
         L"<!DOCTYPE r [<!ENTITY t \"" + std::wstring(1000, L't') + L"\">]><r>" + Repeated(L"<p a=\"&t;\"/>", 1000) +
             L"</r>",
         kSigns, true},
        {"entity text in attributes one past the bound",
         L"<!DOCTYPE r [<!ENTITY t \"" + std::wstring(1000, L't') + L"\">]><r>" + Repeated(L"<p a=\"&t;\"/>", 1000) +
             L"<p a=\"&t;\"/></r>",
         kParseError},
        {"internal entities within bounds",
         L"<!DOCTYPE r [<!ENTITY t \"" + std::wstring(1000, L't') + L"\">]><r a=\"&t;\">" +
             Repeated(L"<p>&t;</p>", 100) + L"</r>",
         kSigns, true},
        {"external entity by URL",
         L"<!DOCTYPE r [<!ENTITY x SYSTEM \"" + m_listener.Url(L"entity") + L"\">]><r>&x;</r>", kParseError},
        {"external parameter entity by URL", pe + m_listener.Url(L"pe") + L"\"> %p;]><r>&leak;</r>", kParseError},
        {"external DTD subset by URL", L"<!DOCTYPE r SYSTEM \"" + m_listener.Url(L"dtd") + L"\"><r>&leak;</r>", kSigns,
         true},
        {"external DTD subset by URL, unused", L"<!DOCTYPE r SYSTEM \"" + m_listener.Url(L"dtd") + L"\"><r/>", kSigns,
         true},
        {"public identifier and URL", L"<!DOCTYPE r PUBLIC \"-//Q//X//EN\" \"" + m_listener.Url(L"p") + L"\"><r/>",
         kSigns, true},
        {"100,000 levels of nesting", Nested(100000), kParseError},
        {"5,000 entities each referencing the next", EntityChain(5000, L"r"), kParseError},
        {"nesting at the limit", Nested(kMaximumNestingDepth), kSigns},
        {"nesting one past the limit", Nested(kMaximumNestingDepth + 1), kParseError},
        {"10 MB attribute value", L"<r a=\"" + std::wstring(10 * 1024 * 1024, L'v') + L"\"/>", kSigns},
        {"100,000 attributes", ManyAttributes(100000), kSigns},
        // Enough attributes to be sorted at once, next to the defaults that
        // the element starts with: the given a5 takes the default's place.
        {"100 attributes and DTD defaults, one of them given",
         L"<!DOCTYPE r [<!ATTLIST r a5 CDATA \"d\" z CDATA \"z\">]>" + ManyAttributes(100), kSigns, true},
        // Xerces adds such a default twice; no text can hold the element.
        {"DTD default for a prefixed attribute", L"<!DOCTYPE r [<!ATTLIST r p:x CDATA \"d\">]><r xmlns:p=\"urn:p\"/>",
         kParseError},
        {"100,000-character element name", L"<" + std::wstring(100000, L'n') + L"/>", kSigns},
        // The xml prefix is bound everywhere: its declaration is not copied onto the signature.
        {"root declaring the xml prefix", L"<r xmlns:xml=\"http://www.w3.org/XML/1998/namespace\">t</r>", kSigns,
         true},
        // Canonical XML refuses relative namespace names, wherever declared.
        {"relative default namespace on the root", L"<r xmlns=\"rel\">t</r>", RelativeNamespace(L"rel")},
        {"relative prefixed namespace inside", L"<a:r xmlns:a=\"urn:a\"><b:x xmlns:b=\"../rel\">t</b:x></a:r>",
         RelativeNamespace(L"../rel")},
        {"relative namespace from a DTD default", L"<!DOCTYPE r [<!ATTLIST x xmlns CDATA \"d/e\">]><r><x/></r>",
         RelativeNamespace(L"d/e")},
        {"relative namespace inside an entity's text", L"<!DOCTYPE r [<!ENTITY e \"<x xmlns='#f'/>\">]><r>&e;</r>",
         RelativeNamespace(L"#f")},
        {"colon after a slash", L"<r xmlns=\"urn:a\"><x xmlns=\"a/b:c\"/></r>", RelativeNamespace(L"a/b:c")},
        {"scheme starting with a digit", L"<r xmlns=\"1a:b\"/>", RelativeNamespace(L"1a:b")},
        {"1 MB relative namespace name", L"<r xmlns=\"" + std::wstring(1024 * 1024, L'n') + L"\"/>",
         RelativeNamespace(std::wstring(200, L'n') + L"...")},
        {"empty default namespace undeclaring", L"<r xmlns=\"urn:a\"><x xmlns=\"\">t</x></r>", kSigns, true},
        {"absolute names of several schemes",
         L"<r xmlns=\"urn:a\" xmlns:h=\"http://example.org/a\" xmlns:t=\"tag:example.org,2026:a\" "
         L"xmlns:o=\"a+b-c.d:x\"><h:x/></r>",
         kSigns, true},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SignOutcome outcome = SignAfterFirst(c.xml);
        EXPECT_TRUE(KeptPromise(outcome, m_first));
        if (c.refusal.empty())
            EXPECT_TRUE(outcome.result);
        else
            EXPECT_TRUE(RefusedWith(outcome, m_first, c.refusal));
        EXPECT_EQ(m_listener.ConnectionsSoFar(), 0);
        EXPECT_EQ(outcome.after.signedXml.find(kSecret), std::wstring::npos);
        if (c.verifyOutside && outcome.result)
            SignedOutput().Write(FileStem(c.name) + L".rsa2048.signed.xml", outcome.after.signedXml);
    }
}

// The control takes the string up to its first NUL, as hosts read it.
TEST_F(HostileInput, TextEndsAtItsFirstNul)
{
    const SignOutcome alone = SignAfterFirst(L"<a/>");
    ASSERT_TRUE(KeptPromise(alone, m_first));
    ASSERT_TRUE(alone.result);
    const SignOutcome withTail = SignAfterFirst(std::wstring(L"<a/>\0garbage", 12));
    ASSERT_TRUE(KeptPromise(withTail, m_first));
    EXPECT_TRUE(withTail.result);
    EXPECT_EQ(withTail.after, alone.after);
    SignedOutput().Write(L"embedded-nul.rsa2048.signed.xml", withTail.after.signedXml);
}

TEST_F(HostileInput, NullStringIsAnEmptyText)
{
    EXPECT_TRUE(SignText(m_control.get(), L"<doc>first</doc>"));
    const SignOutcome outcome = WatchedSign(m_control.get(), *StringValue(nullptr).get());
    EXPECT_TRUE(RefusedWith(outcome, m_first, kParseError));
}

struct HostileShape {
    const char* name;
    std::wstring xml;
    std::wstring referenceUri;
    std::wstring location;
    std::wstring refusal;  // the box's text; empty: signs
};

std::wstring Nested(const wchar_t* name, int depth)
{
    return Repeated(std::wstring(L"<") + name + L">", depth) + Repeated(std::wstring(L"</") + name + L">", depth);
}

std::wstring PathOf(const wchar_t* name, int steps)
{
    return Repeated(std::wstring(L"/") + name, steps);
}

// Ids and locations that try to make the signature cover something else
// than it says, or the search run away: each signs in the shape asked, or is
// refused with one box.
TEST_F(HostileInput, ShapesEndAsPromised)
{
    const std::wstring dsig = L"xmlns=\"http://www.w3.org/2000/09/xmldsig#\"";
    const std::wstring earlier =
        L"<Signature " + dsig + L" Id=\"old\"><SignedInfo/><Object><slot/></Object></Signature>";
    const HostileShape cases[] = {
        {"two elements with the Id", L"<r><a Id=\"x\"/><b Id=\"x\"/></r>", L"#x", L"",
         L"More than one element has the Id 'x'."},
        {"an Id and an xml:id of the same value", L"<r><a Id=\"x\"/><b xml:id=\"x\"/></r>", L"#x", L"",
         L"More than one element has the Id 'x'."},
        {"an Id in an entity's text used twice", L"<!DOCTYPE r [<!ENTITY e \"<a Id='x'/>\">]><r>&e;<b>&e;</b></r>",
         L"#x", L"", L"More than one element has the Id 'x'."},
        {"a DTD's ID and an Id of the same value",
         L"<!DOCTYPE r [<!ATTLIST a key ID #IMPLIED>]><r><a key=\"x\"/><b id=\"x\"/></r>", L"#x", L"",
         L"More than one element has the Id 'x'."},
        {"an Id in a namespace is none", L"<r xmlns:p=\"urn:p\"><a p:Id=\"x\"/></r>", L"#x", L"",
         L"No element has the Id 'x'."},
        {"an Id naming the root", L"<r Id=\"x\"><a/></r>", L"#x", L"", L""},
        {"an Id inside an earlier Signature", L"<r>" + earlier + L"<a/></r>", L"#old", L"", L""},
        {"a location inside an earlier Signature",
         L"<r xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">" + earlier + L"</r>", L"",
         L"/r/ds:Signature/ds:Object/ds:slot", L""},
        {"a location inside the signed element", L"<r><a Id=\"x\"><b/></a></r>", L"#x", L"/r/a/b", L""},
        {"an undeclared prefix", L"<r><a/></r>", L"", L"/r/p:a", L"No element at the signature location '/r/p:a'."},
        {"a prefix declared below the step", L"<r><a><p:b xmlns:p=\"urn:p\"/></a></r>", L"", L"/r/p:a",
         L"No element at the signature location '/r/p:a'."},
        {"a position past the last", L"<r><a/></r>", L"", L"/r/a[2147483647]",
         L"No element at the signature location '/r/a[2147483647]'."},
        {"a path deeper than the document", L"<a><a/></a>", L"", PathOf(L"a", 3000),
         L"No element at the signature location '" + PathOf(L"a", 3000) + L"'."},
        {"a path to the deepest of 900 elements", Nested(L"a", 900), L"", PathOf(L"a", 900), L""},
    };
    for (const HostileShape& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SignText(m_control.get(), L"<doc>first</doc>"));
        ASSERT_EQ(PutProperty(m_control.get(), L"ReferenceUri", *StringValue(c.referenceUri.c_str()).get()), S_OK);
        ASSERT_EQ(PutProperty(m_control.get(), L"SignatureLocation", *StringValue(c.location.c_str()).get()), S_OK);
        const SignOutcome outcome = WatchedSign(m_control.get(), c.xml);
        ASSERT_EQ(PutProperty(m_control.get(), L"ReferenceUri", *StringValue(L"").get()), S_OK);
        ASSERT_EQ(PutProperty(m_control.get(), L"SignatureLocation", *StringValue(L"").get()), S_OK);
        EXPECT_TRUE(KeptPromise(outcome, m_first));
        if (!c.refusal.empty()) {
            EXPECT_TRUE(RefusedWith(outcome, m_first, c.refusal));
            continue;
        }
        ASSERT_TRUE(outcome.result) << Narrow(outcome.boxes.empty() ? L"" : outcome.boxes[0].text);
        EXPECT_NE(outcome.after.signedXml.find(L"<Reference URI=\"" + c.referenceUri + L"\">"), std::wstring::npos);
        SignedOutput().Write(L"shape-" + FileStem(c.name) + L".rsa2048.signed.xml", outcome.after.signedXml);
    }
}

// A malformed location is refused when it is written, however long it is,
// and a long one that is well-formed is taken.
TEST_F(HostileInput, LongLocationsAreReadInOnePass)
{
    std::wstring malformed = PathOf(L"a", 256 * 1024) + L"[0]";
    std::wstring wellFormed = PathOf(L"a[7]", 256 * 1024);
    for (const auto& [path, taken] : {std::pair<const std::wstring&, bool>{malformed, false}, {wellFormed, true}}) {
        BoxWatcher boxes;
        ASSERT_EQ(PutProperty(m_control.get(), L"SignatureLocation", *StringValue(path.c_str()).get()), S_OK);
        EXPECT_EQ(TextOf(*GetProperty(m_control.get(), L"SignatureLocation").result.get()) == path, taken);
        EXPECT_EQ(boxes.Boxes().size(), taken ? 0u : 1u) << Describe(boxes.Boxes());
    }
    // Without a box: a box of a megabyte's text takes the platform a minute to lay out.
    ASSERT_EQ(PutProperty(m_control.get(), L"ShowErrors", *BoolValue(false).get()), S_OK);
    const SignOutcome outcome = WatchedSign(m_control.get(), L"<a><a/></a>");
    EXPECT_FALSE(outcome.result);
    EXPECT_TRUE(outcome.boxes.empty());
    EXPECT_EQ(TextOf(*GetProperty(m_control.get(), L"LastError").result.get()),
              L"No element at the signature location '" + wellFormed + L"'.");
    EXPECT_EQ(outcome.after, m_first);
}

// Whether a named file exists must make no difference, and no content of one may show.
TEST_F(HostileInput, LocalFilesAreNeverRead)
{
    const struct {
        const char* name;
        std::wstring (*document)(const std::wstring& path);
    } forms[] = {
        {"external entity",
         [](const std::wstring& path) { return L"<!DOCTYPE r [<!ENTITY x SYSTEM \"" + path + L"\">]><r>&x;</r>"; }},
        {"external parameter entity",
         [](const std::wstring& path) {
             return L"<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + path + L"\"> %p;]><r>&leak;</r>";
         }},
        {"external DTD subset",
         [](const std::wstring& path) { return L"<!DOCTYPE r SYSTEM \"" + path + L"\"><r>&leak;</r>"; }},
        {"external DTD subset, entity in an attribute",
         [](const std::wstring& path) { return L"<!DOCTYPE r SYSTEM \"" + path + L"\"><r a=\"&leak;\"/>"; }},
    };
    for (const auto& form : forms) {
        for (bool asUrl : {false, true}) {
            SCOPED_TRACE(std::string(form.name) + (asUrl ? " as file URL" : " as path"));
            const std::wstring existing =
                form.document(asUrl ? FileUrl(m_files.Named(form.name)) : m_files.Named(form.name));
            const std::wstring missing = form.document(asUrl ? FileUrl(m_files.missing) : m_files.missing);
            const SignOutcome read = SignAfterFirst(existing);
            const SignOutcome notThere = SignAfterFirst(missing);
            EXPECT_TRUE(KeptPromise(read, m_first));
            EXPECT_TRUE(KeptPromise(notThere, m_first));
            EXPECT_EQ(read.result, notThere.result);
            ASSERT_EQ(read.boxes.size(), notThere.boxes.size());
            for (size_t i = 0; i < read.boxes.size(); ++i)
                EXPECT_EQ(read.boxes[i].text, notThere.boxes[i].text);
            EXPECT_EQ(read.after.signedXml.find(kSecret), std::wstring::npos);
        }
    }
}

// Every value of an attribute that a verifier may take for an Id (and of
// `key`, which the documents below declare an ID), in document order.
std::vector<std::wstring> IdValues(const std::wstring& xml)
{
    std::vector<std::wstring> values;
    for (const wchar_t* name : {L" Id=\"", L" ID=\"", L" id=\"", L" xml:id=\"", L" key=\""}) {
        const std::wstring prefix(name);
        for (size_t at = xml.find(prefix); at != std::wstring::npos; at = xml.find(prefix, at + 1)) {
            const size_t start = at + prefix.size();
            values.push_back(xml.substr(start, xml.find(L'"', start) - start));
        }
    }
    return values;
}

bool HasDuplicates(std::vector<std::wstring> values)
{
    std::sort(values.begin(), values.end());
    return std::adjacent_find(values.begin(), values.end()) != values.end();
}

// Each Id name that our XAdES signature picks, numbered 1 to `count`, on
// elements of the document in every form that makes an Id.
std::wstring AllOurIds(int count)
{
    std::wstring text = L"<!DOCTYPE r [<!ATTLIST s key ID #IMPLIED>]><r>";
    const wchar_t* forms[] = {L"Id", L"ID", L"id", L"xml:id", L"key"};
    int form = 0;
    for (int n = 1; n <= count; ++n)
        for (const wchar_t* name : {L"Signature", L"SignatureValue", L"Reference", L"KeyInfo", L"SignedProperties"})
            text += std::wstring(L"<s ") + forms[form++ % 5] + L"=\"" + name + L"-" + std::to_wstring(n) + L"\"/>";
    return text + L"</r>";
}

// A XAdES signature that someone else made, with the Ids that ours would take.
const wchar_t kForeignXades[] =
    L"<r><data>1</data><ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"Signature-1\">"
    L"<ds:SignedInfo><ds:Reference Id=\"Reference-1\" URI=\"\"/></ds:SignedInfo>"
    L"<ds:SignatureValue Id=\"SignatureValue-1\">AA==</ds:SignatureValue><ds:KeyInfo Id=\"KeyInfo-1\"/>"
    L"<ds:Object><xades:QualifyingProperties xmlns:xades=\"http://uri.etsi.org/01903/v1.3.2#\" "
    L"Target=\"#Signature-1\"><xades:SignedProperties Id=\"SignedProperties-1\"/></xades:QualifyingProperties>"
    L"</ds:Object></ds:Signature></r>";

// A setting as it reads, whatever its type.
std::wstring SettingText(const VARIANT& value)
{
    switch (V_VT(&value)) {
    case VT_BSTR:
        return TextOf(value);
    case VT_I4:
        return std::to_wstring(V_I4(&value));
    case VT_BOOL:
        return V_BOOL(&value) ? L"TRUE" : L"FALSE";
    default:
        return L"(type " + std::to_wstring(V_VT(&value)) + L")";
    }
}

class HostileXades : public HostileInput {
protected:
    void SetUp() override
    {
        HostileInput::SetUp();
        if (HasFatalFailure())
            return;
        for (const auto& [name, value] :
             {std::pair{L"SignatureFormat", L"XAdES-EPES"}, std::pair{L"SignaturePolicyId", L"urn:oid:1.2.3"},
              std::pair{L"SignaturePolicyDigest", L"Ohixl6upD6av8N7pEvDABhEL6hM="},
              std::pair{L"SignaturePolicyDigestMethod", L"sha1"}, std::pair{L"SignerRole", L"emisor"}})
            ASSERT_EQ(PutProperty(m_control.get(), name, *StringValue(value).get()), S_OK);
    }

    // From the results of an earlier XAdES signing, as HostileInput does for its cases.
    SignOutcome SignXades(const std::wstring& xml)
    {
        EXPECT_TRUE(SignText(m_control.get(), L"<doc>first</doc>"));
        m_before = ResultsOf(m_control.get());
        return WatchedSign(m_control.get(), xml);
    }

    SignResults m_before;
};

TEST_F(HostileXades, IdsNeverCollideWithTheDocuments)
{
    const struct {
        const char* name;
        std::wstring xml;
        const wchar_t* signatureId;  // the Id that ours must take
    } cases[] = {
        {"every name we would pick", AllOurIds(1), L"Signature-2"},
        {"every name we would pick, a hundred times", AllOurIds(100), L"Signature-101"},
        {"only the last name we would pick", L"<r><s Id=\"SignedProperties-1\"/></r>", L"Signature-2"},
        {"a XAdES signature of someone else", kForeignXades, L"Signature-2"},
        {"an Id inside an entity's text", L"<!DOCTYPE r [<!ENTITY e \"<s Id='KeyInfo-1'/>\">]><r>&e;</r>",
         L"Signature-2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SignOutcome outcome = SignXades(c.xml);
        ASSERT_TRUE(KeptPromise(outcome, m_before));
        ASSERT_TRUE(outcome.result);
        EXPECT_FALSE(HasDuplicates(IdValues(outcome.after.signedXml))) << Narrow(outcome.after.signedXml);
        EXPECT_NE(outcome.after.signature.find(std::wstring(L"Id=\"") + c.signatureId + L"\""), std::wstring::npos)
            << Narrow(outcome.after.signature);
        SignedOutput().Write(L"xades-" + FileStem(c.name) + L".rsa2048.signed.xml", outcome.after.signedXml);
    }
}

// Without KeyInfo the signed properties still name the certificate; signing
// a KeyInfo that is not there is one failure.
TEST_F(HostileXades, NoKeyInfo)
{
    ASSERT_EQ(PutProperty(m_control.get(), L"KeyInfoContent", *StringValue(L"").get()), S_OK);
    const SignOutcome plain = SignXades(L"<doc>x</doc>");
    ASSERT_TRUE(KeptPromise(plain, m_before));
    ASSERT_TRUE(plain.result);
    EXPECT_EQ(plain.after.signature.find(L"<KeyInfo"), std::wstring::npos);
    EXPECT_NE(plain.after.signature.find(L"<xades:CertDigest>"), std::wstring::npos);
    EXPECT_EQ(plain.after.signatureWithoutKeyInfo, plain.after.signature);
    SignedOutput().Write(L"xades-without-keyinfo.rsa2048.signed.xml", plain.after.signedXml);

    ASSERT_EQ(PutProperty(m_control.get(), L"SignKeyInfo", *BoolValue(true).get()), S_OK);
    const SignResults before = ResultsOf(m_control.get());
    EXPECT_TRUE(RefusedWith(WatchedSign(m_control.get(), L"<doc>x</doc>"), before,
                            L"SignKeyInfo asks for KeyInfo to be signed, but KeyInfoContent is empty."));
}

// What a host writes into the signed properties arrives there as text, however big or full of markup.
TEST_F(HostileXades, PropertyTextIsWrittenAsText)
{
    const std::wstring megabyte(1024 * 1024, L'p');
    const struct {
        const wchar_t* property;
        std::wstring value;
        std::wstring written;  // as it must appear in the signature
    } cases[] = {
        {L"SignaturePolicyId", L"urn:" + megabyte, L">urn:" + megabyte + L"</xades:Identifier>"},
        {L"SignaturePolicyDescription", megabyte, L">" + megabyte + L"</xades:Description>"},
        {L"SignerRole", megabyte, L">" + megabyte + L"</xades:ClaimedRole>"},
        {L"SignerRole", L"</xades:ClaimedRole><evil/><!--", L">&lt;/xades:ClaimedRole&gt;&lt;evil/&gt;&lt;!--<"},
        {L"SignaturePolicyDescription", L"]]><![CDATA[&amp;", L">]]&gt;&lt;![CDATA[&amp;amp;</xades:Description>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << Narrow(c.property) << " := " << Narrow(c.value.substr(0, 40)));
        UniqueVariant value;
        V_VT(value.get()) = VT_BSTR;
        V_BSTR(value.get()) = SysAllocStringLen(c.value.data(), static_cast<UINT>(c.value.size()));
        ASSERT_EQ(PutProperty(m_control.get(), c.property, *value.get()), S_OK);
        const SignOutcome outcome = SignXades(L"<doc>x</doc>");
        ASSERT_TRUE(KeptPromise(outcome, m_before));
        ASSERT_TRUE(outcome.result);
        EXPECT_NE(outcome.after.signature.find(c.written), std::wstring::npos);
        EXPECT_EQ(outcome.after.signature.find(L"<evil"), std::wstring::npos);
    }
}

// Values of every type that a script may pass: converted to the property's
// type or refused by the dispatch layer; a conversion that the property
// refuses shows one box and keeps the value.
TEST_F(HostileXades, OddVariantTypesForEveryProperty)
{
    UniqueVariant empty;
    UniqueVariant null;
    V_VT(null.get()) = VT_NULL;
    UniqueVariant dispatch;
    V_VT(dispatch.get()) = VT_DISPATCH;
    V_DISPATCH(dispatch.get()) = m_control.copy();
    UniqueVariant real;
    V_VT(real.get()) = VT_R8;
    V_R8(real.get()) = 1.0;
    UniqueVariant error;
    V_VT(error.get()) = VT_ERROR;
    V_ERROR(error.get()) = DISP_E_PARAMNOTFOUND;
    const UniqueVariant number = IntValue(-1);
    const UniqueVariant boolean = BoolValue(true);
    const UniqueVariant text = StringValue(L"abc");
    const VARIANT* values[] = {empty.get(), null.get(),   dispatch.get(), real.get(),
                               error.get(), number.get(), boolean.get(),  text.get()};
    for (const wchar_t* property :
         {L"SignatureFormat", L"SigningCertificateVersion", L"SignaturePolicyId", L"SignaturePolicyDescription",
          L"SignaturePolicyDigest", L"SignaturePolicyDigestMethod", L"SignerRole", L"SignKeyInfo", L"SigningTime"}) {
        for (const VARIANT* value : values) {
            SCOPED_TRACE(testing::Message() << Narrow(property) << " := VARIANT of type " << V_VT(value));
            const DispatchCall before = GetProperty(m_control.get(), property);
            BoxWatcher boxes;
            const HRESULT hr = PutProperty(m_control.get(), property, *value);
            const DispatchCall after = GetProperty(m_control.get(), property);
            const auto shown = boxes.Boxes();
            EXPECT_TRUE(hr == S_OK || hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTOPTIONAL) << std::hex << hr;
            EXPECT_LE(shown.size(), 1u) << Describe(shown);
            if (hr != S_OK || !shown.empty()) {
                ASSERT_EQ(V_VT(after.result.get()), V_VT(before.result.get()));
                EXPECT_EQ(SettingText(*after.result.get()), SettingText(*before.result.get()));
            }
        }
    }
    // Whatever the writes left, Sign signs or fails with one box.
    const SignResults before = ResultsOf(m_control.get());
    EXPECT_TRUE(KeptPromise(WatchedSign(m_control.get(), L"<doc/>"), before));
}

}  // namespace
