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

#include <cctype>
#include <cstring>
#include <functional>
#include <random>
#include <string>

namespace {

constexpr wchar_t kParseError[] = L"Error parsing XML document!";
// The same words stand as narrow literals in the files that LocalFiles writes. The two spellings
// must stay equal, or the searches for this text would find nothing even when a file had been
// read.
constexpr wchar_t kSecret[] = L"LEAKED-SECRET-CONTENT";

enum class Expect { Signs, ParseError };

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
    // The remainder runs from 0 to 0xFFFE, so the characters run from 1 to 0xFFFF. Without the
    // added 1 a NUL could turn up, and the control would see a shorter text than the one meant.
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
        // This file holds a declaration, not bare text: a parser that read it would know the
        // entity leak, and &leak; in a document would then expand to the secret.
        Write(dtd, "<!ENTITY leak \"LEAKED-SECRET-CONTENT\">");
        // A leftover under this name would turn the comparison with an absent file into one of two
        // existing files. Failure is the normal case here and is ignored.
        DeleteFileW(missing.c_str());
    }
    ~LocalFiles()
    {
        DeleteFileW(entity.c_str());
        DeleteFileW(dtd.c_str());
    }
    // The file whose content would show in the document: the entity's own, or a DTD's.
    const std::wstring& Named(const char* form) const { return std::string(form) == "external entity" ? entity : dtd; }
    // ASSERT_NE returns from the function it stands in, so it needs one that returns void and
    // could not stand in the constructor itself. GoogleTest does not run a test whose fixture
    // failed this way during construction.
    static void Write(const std::wstring& path, const char* content)
    {
        // Share mode 0 keeps others from opening the file until CloseHandle; with the handle left
        // open, the parser could not read the file even if it tried.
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

// Keeps letters and digits, turns a run of spaces into one hyphen and drops the rest: "external
// DTD subset by URL, unused" becomes external-DTD-subset-by-URL-unused. Names that differ in
// punctuation alone would share a stem and so a file name.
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

// Each test starts with the RSA 2048 certificate selected, one document signed and its results in
// m_first, a listening port and the bait files. Because the same document and key give the same
// signature, signing the first document again restores results equal to m_first.
class HostileInput : public SigningControlTest {
protected:
    void SetUp() override
    {
        SigningControlTest::SetUp();
        // A fatal failure in the base's SetUp returns from that function alone, so it is asked for
        // here before m_control is used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(SelectCertificate(m_control.get(), Rsa2048Certificate()));
        ASSERT_TRUE(SignText(m_control.get(), L"<doc>first</doc>"));
        m_first = ResultsOf(m_control.get());
        // Without a listening socket the count of connections would be 0 whatever the parser did,
        // and the checks for no connection would pass for nothing.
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
    Expect expect;
    bool verifyOutside = false;  // small enough for xmlsec1 on the Linux side
};

TEST_F(HostileInput, EveryTextEndsAsPromised)
{
    const std::wstring pe = L"<!DOCTYPE r [<!ENTITY % p SYSTEM \"";
    // Built inside the test because several texts need the port of m_listener. At the attribute
    // bound, 1,000 references to a 1,000-character entity give 1,000,000 characters and sign; one
    // more reference is refused. A reference to an external entity ends in a parse error, while an
    // external DTD subset is signed without being fetched. A \x escape takes in all hex digits
    // that follow it, so a digit or a letter from a to f placed straight after one would change
    // the character.
    const HostileCase cases[] = {
        {"truncated", L"<r><a>text</a", Expect::ParseError},
        {"truncated in a tag", L"<r><a b=\"", Expect::ParseError},
        {"unbalanced", L"<r><a></r></a>", Expect::ParseError},
        {"end tag only", L"</r>", Expect::ParseError},
        {"name starting with a digit", L"<1r/>", Expect::ParseError},
        {"name with a bad character", L"<r><a!b/></r>", Expect::ParseError},
        {"duplicate attribute", L"<r a=\"1\" a=\"2\"/>", Expect::ParseError},
        {"character reference to NUL", L"<r>&#0;</r>", Expect::ParseError},
        {"character reference to a surrogate", L"<r>&#xD800;</r>", Expect::ParseError},
        {"character reference past Unicode", L"<r>&#x110000;</r>", Expect::ParseError},
        {"character reference not a number", L"<r>&#xZZ;</r>", Expect::ParseError},
        {"control character", L"<r>\x0001</r>", Expect::ParseError},
        {"lone high surrogate", L"<r>a\xD800</r>", Expect::ParseError},
        {"lone low surrogate", L"<r>\xDC00x</r>", Expect::ParseError},
        {"reversed surrogates", L"<r>\xDC00\xD800</r>", Expect::ParseError},
        {"lone surrogate in a name", L"<r\xD800/>", Expect::ParseError},
        // The parser lets a lone surrogate through just before a terminator,
        // and writing such text out never ended.
        {"lone high surrogate ending an instruction in the root", L"<r><?pi \xD800?></r>", Expect::ParseError},
        {"lone high surrogate ending an instruction outside the root", L"<?pi \xD800?><r/>", Expect::ParseError},
        {"lone high surrogate ending a DTD default", L"<!DOCTYPE r [<!ATTLIST r a CDATA \"x\xD800\">]><r/>",
         Expect::ParseError},
        {"lone high surrogate ending an entity's text", L"<!DOCTYPE r [<!ENTITY e \"x\xD800\">]><r>&e;</r>",
         Expect::ParseError},
        {"lone high surrogate ending a comment", L"<r><!--c\xD800--></r>", Expect::ParseError},
        {"lone high surrogate ending a CDATA section", L"<r><![CDATA[c\xD800]]></r>", Expect::ParseError},
        {"lone high surrogate ending an attribute value", L"<r a=\"v\xD800\"/>", Expect::ParseError},
        {"lone high surrogate ending a text node", L"<r>t\xD800<a/></r>", Expect::ParseError},
        {"lone high surrogate ending the text", L"<r/>\xD800", Expect::ParseError},
        {"lone low surrogate in a comment outside the root", L"<!--\xDC00--><r/>", Expect::ParseError},
        {"noncharacter FFFF", L"<r>\xFFFF</r>", Expect::ParseError},
        {"binary garbage", BinaryGarbage(), Expect::ParseError},
        {"garbage after the root", L"<r/>garbage", Expect::ParseError},
        {"paired surrogates", L"<r a=\"\xD83D\xDE00\">\xD83D\xDE00</r>", Expect::Signs, true},
        {"empty", L"", Expect::ParseError},
        {"billion laughs", BillionLaughs(), Expect::ParseError},
        {"quadratic blowup", QuadraticBlowup(), Expect::ParseError},
        // 10,000 expansions (the limit) of 100 KB in one value would be 1 GB.
        {"quadratic blowup in an attribute",
         L"<!DOCTYPE r [<!ENTITY big \"" + std::wstring(100 * 1024, L'x') + L"\">]><r a=\"" +
             Repeated(L"&big;", 10000) + L"\"/>",
         Expect::ParseError},
        {"entity text in attributes at the bound",
         L"<!DOCTYPE r [<!ENTITY t \"" + std::wstring(1000, L't') + L"\">]><r>" + Repeated(L"<p a=\"&t;\"/>", 1000) +
             L"</r>",
         Expect::Signs, true},
        {"entity text in attributes one past the bound",
         L"<!DOCTYPE r [<!ENTITY t \"" + std::wstring(1000, L't') + L"\">]><r>" + Repeated(L"<p a=\"&t;\"/>", 1000) +
             L"<p a=\"&t;\"/></r>",
         Expect::ParseError},
        {"internal entities within bounds",
         L"<!DOCTYPE r [<!ENTITY t \"" + std::wstring(1000, L't') + L"\">]><r a=\"&t;\">" +
             Repeated(L"<p>&t;</p>", 100) + L"</r>",
         Expect::Signs, true},
        {"external entity by URL",
         L"<!DOCTYPE r [<!ENTITY x SYSTEM \"" + m_listener.Url(L"entity") + L"\">]><r>&x;</r>", Expect::ParseError},
        {"external parameter entity by URL", pe + m_listener.Url(L"pe") + L"\"> %p;]><r>&leak;</r>",
         Expect::ParseError},
        {"external DTD subset by URL", L"<!DOCTYPE r SYSTEM \"" + m_listener.Url(L"dtd") + L"\"><r>&leak;</r>",
         Expect::Signs, true},
        {"external DTD subset by URL, unused", L"<!DOCTYPE r SYSTEM \"" + m_listener.Url(L"dtd") + L"\"><r/>",
         Expect::Signs, true},
        {"public identifier and URL", L"<!DOCTYPE r PUBLIC \"-//Q//X//EN\" \"" + m_listener.Url(L"p") + L"\"><r/>",
         Expect::Signs, true},
        {"100,000 levels of nesting", Nested(100000), Expect::ParseError},
        {"5,000 entities each referencing the next", EntityChain(5000, L"r"), Expect::ParseError},
        {"nesting at the limit", Nested(kMaximumNestingDepth), Expect::Signs},
        {"nesting one past the limit", Nested(kMaximumNestingDepth + 1), Expect::ParseError},
        {"10 MB attribute value", L"<r a=\"" + std::wstring(10 * 1024 * 1024, L'v') + L"\"/>", Expect::Signs},
        {"100,000 attributes", ManyAttributes(100000), Expect::Signs},
        // Enough attributes to be sorted at once, next to the defaults that
        // the element starts with: the given a5 takes the default's place.
        {"100 attributes and DTD defaults, one of them given",
         L"<!DOCTYPE r [<!ATTLIST r a5 CDATA \"d\" z CDATA \"z\">]>" + ManyAttributes(100), Expect::Signs, true},
        // Xerces adds such a default twice; no text can hold the element.
        {"DTD default for a prefixed attribute", L"<!DOCTYPE r [<!ATTLIST r p:x CDATA \"d\">]><r xmlns:p=\"urn:p\"/>",
         Expect::ParseError},
        {"100,000-character element name", L"<" + std::wstring(100000, L'n') + L"/>", Expect::Signs},
        // The xml prefix is bound everywhere: its declaration is not copied onto the signature.
        {"root declaring the xml prefix", L"<r xmlns:xml=\"http://www.w3.org/XML/1998/namespace\">t</r>",
         Expect::Signs, true},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SignOutcome outcome = SignAfterFirst(c.xml);
        EXPECT_TRUE(KeptPromise(outcome, m_first));
        if (c.expect == Expect::ParseError)
            EXPECT_TRUE(RefusedWith(outcome, m_first, kParseError));
        else
            EXPECT_TRUE(outcome.result);
        // Counting also empties the backlog, so a connection found here came since the check of
        // the case before.
        EXPECT_EQ(m_listener.ConnectionsSoFar(), 0);
        EXPECT_EQ(outcome.after.signedXml.find(kSecret), std::wstring::npos);
        // After a refusal the results are still those of the first document, and they would be
        // stored under this case's name.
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
    // The length is given because the constructor would otherwise stop at the NUL: 4 characters of
    // markup, the NUL and the 7 of garbage make 12.
    const SignOutcome withTail = SignAfterFirst(std::wstring(L"<a/>\0garbage", 12));
    ASSERT_TRUE(KeptPromise(withTail, m_first));
    EXPECT_TRUE(withTail.result);
    // Equal results show that the tail had no part in the signature, as the same text signs the
    // same way each time.
    EXPECT_EQ(withTail.after, alone.after);
    SignedOutput().Write(L"embedded-nul.rsa2048.signed.xml", withTail.after.signedXml);
}

TEST_F(HostileInput, NullStringIsAnEmptyText)
{
    EXPECT_TRUE(SignText(m_control.get(), L"<doc>first</doc>"));
    // Passes a VARIANT because a std::wstring cannot stand for a null pointer, so SignAfterFirst,
    // which takes one, cannot be used. The temporary lives to the end of the statement and so
    // through the call.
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

// Depth 2 with the name a gives two opening tags and then two closing ones, so the innermost
// element is empty. PathOf with the same name and number leads to it.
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
    // The default namespace declared here covers slot too, so a location into this Signature needs
    // a prefix bound to the same namespace, which the case declares on its root.
    const std::wstring earlier =
        L"<Signature " + dsig + L" Id=\"old\"><SignedInfo/><Object><slot/></Object></Signature>";
    // In the entity case the text holds one Id, but the entity is used twice and so yields two
    // elements with it. A prefix declared on the root resolves, while one declared first on the
    // element sought does not. The position 2147483647 is the largest signed 32-bit number. The
    // path of 900 steps must reach the innermost of 900 elements; the one of 3,000 runs out of
    // elements after two.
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
        // Signs while both properties are empty, so that the results equal m_first; the case's own
        // values are set after it.
        EXPECT_TRUE(SignText(m_control.get(), L"<doc>first</doc>"));
        ASSERT_EQ(PutProperty(m_control.get(), L"ReferenceUri", *StringValue(c.referenceUri.c_str()).get()), S_OK);
        ASSERT_EQ(PutProperty(m_control.get(), L"SignatureLocation", *StringValue(c.location.c_str()).get()), S_OK);
        const SignOutcome outcome = WatchedSign(m_control.get(), c.xml);
        // Both are emptied before the checks, since a refused case leaves this pass early;
        // otherwise the next case's first document would be signed with this case's values.
        ASSERT_EQ(PutProperty(m_control.get(), L"ReferenceUri", *StringValue(L"").get()), S_OK);
        ASSERT_EQ(PutProperty(m_control.get(), L"SignatureLocation", *StringValue(L"").get()), S_OK);
        EXPECT_TRUE(KeptPromise(outcome, m_first));
        if (!c.refusal.empty()) {
            EXPECT_TRUE(RefusedWith(outcome, m_first, c.refusal));
            continue;
        }
        ASSERT_TRUE(outcome.result) << Narrow(outcome.boxes.empty() ? L"" : outcome.boxes[0].text);
        // The signature must name the reference that was asked for: #x has to appear as the URI,
        // and an empty value as empty quotes.
        EXPECT_NE(outcome.after.signedXml.find(L"<Reference URI=\"" + c.referenceUri + L"\">"), std::wstring::npos);
        // The prefix keeps these files apart from those that the other tests write.
        SignedOutput().Write(L"shape-" + FileStem(c.name) + L".rsa2048.signed.xml", outcome.after.signedXml);
    }
}

// A malformed location is refused when it is written, however long it is,
// and a long one that is well-formed is taken.
TEST_F(HostileInput, LongLocationsAreReadInOnePass)
{
    // The fault is at the very end: positions count from 1, so [0] is malformed, and it comes
    // after 262,144 steps of 2 characters, or 524,288 characters.
    std::wstring malformed = PathOf(L"a", 256 * 1024) + L"[0]";
    std::wstring wellFormed = PathOf(L"a[7]", 256 * 1024);
    // The malformed path comes first and the well-formed one last, so the latter is the location
    // in force for the Sign below. The pair holds a reference, so the long strings are not copied
    // into the list.
    for (const auto& [path, taken] : {std::pair<const std::wstring&, bool>{malformed, false}, {wellFormed, true}}) {
        BoxWatcher boxes;
        ASSERT_EQ(PutProperty(m_control.get(), L"SignatureLocation", *StringValue(path.c_str()).get()), S_OK);
        // Setting the property returns S_OK in both cases, so reading it back tells whether the
        // path was taken.
        EXPECT_EQ(TextOf(*GetProperty(m_control.get(), L"SignatureLocation").result.get()) == path, taken);
        EXPECT_EQ(boxes.Boxes().size(), taken ? 0u : 1u) << Describe(boxes.Boxes());
    }
    // Without a box: a box of a megabyte's text takes the platform a minute to lay out.
    ASSERT_EQ(PutProperty(m_control.get(), L"ShowErrors", *BoolValue(false).get()), S_OK);
    // The document has a single a as its root, so the first step, a[7], already finds nothing.
    const SignOutcome outcome = WatchedSign(m_control.get(), L"<a><a/></a>");
    EXPECT_FALSE(outcome.result);
    EXPECT_TRUE(outcome.boxes.empty());
    EXPECT_EQ(TextOf(*GetProperty(m_control.get(), L"LastError").result.get()),
              L"No element at the signature location '" + wellFormed + L"'.");
    // Nothing was signed since SetUp, so its results must still stand.
    EXPECT_EQ(outcome.after, m_first);
}

// Whether a named file exists must make no difference, and no content of one may show.
TEST_F(HostileInput, LocalFilesAreNeverRead)
{
    const struct {
        // Also picks the file: LocalFiles::Named compares it with "external entity" and gives the
        // DTD for other names, so renaming that form changes which file it points to.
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
            // The two documents differ in the path alone, so a different outcome would betray that
            // one of the files exists.
            const std::wstring existing =
                form.document(asUrl ? FileUrl(m_files.Named(form.name)) : m_files.Named(form.name));
            const std::wstring missing = form.document(asUrl ? FileUrl(m_files.missing) : m_files.missing);
            const SignOutcome read = SignAfterFirst(existing);
            const SignOutcome notThere = SignAfterFirst(missing);
            EXPECT_TRUE(KeptPromise(read, m_first));
            EXPECT_TRUE(KeptPromise(notThere, m_first));
            EXPECT_EQ(read.result, notThere.result);
            ASSERT_EQ(read.boxes.size(), notThere.boxes.size());
            // The paths differ, so equal texts also mean that no box quotes the path.
            for (size_t i = 0; i < read.boxes.size(); ++i)
                EXPECT_EQ(read.boxes[i].text, notThere.boxes[i].text);
            EXPECT_EQ(read.after.signedXml.find(kSecret), std::wstring::npos);
        }
    }
}

}  // namespace
