// The shapes that receivers prescribe: an element signed by its Id, the
// Signature at a location, the canonicalisation, and what KeyInfo holds.
// What the signer writes here is verified by xmlsec1 on the Linux side too.
#include "SignerTestSupport.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Transforms() puts this before the canonicalisation; the UBL case expects it alone. XML Signature
// falls back to C14N 1.0 when the transforms end in nodes, so a whole-document reference with c14n
// needs no second transform.
const wchar_t kEnveloped[] = L"<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>";

// The cases fill these members by position and leave the rest at the defaults: {L"#v"} sets only
// the reference and keeps an empty location, c14n and both KeyInfo items. Reordering the members
// would silently change what the cases mean, since all four have the same type.
struct Shape {
    const wchar_t* referenceUri = L"";
    const wchar_t* location = L"";
    const wchar_t* canonicalization = L"c14n";
    const wchar_t* keyInfo = L"KeyValue X509Certificate";
};

// ASSERT_TRUE needs a function returning void and ends only this helper. A refused setter
// therefore marks the test as failed, but the caller still goes on with the remaining settings
// unapplied.
void Apply(CXmlSigner& signer, const Shape& shape)
{
    ASSERT_TRUE(signer.SetReferenceUri(shape.referenceUri));
    ASSERT_TRUE(signer.SetSignatureLocation(shape.location));
    ASSERT_TRUE(signer.SetCanonicalization(shape.canonicalization));
    ASSERT_TRUE(signer.SetKeyInfoContent(shape.keyInfo));
}

struct ShapeCase {
    // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
    // digits and underscores. The same word also names the output passed to WriteSignedOutput.
    const char* name;
    std::wstring xml;
    Shape shape;
    std::wstring parentEndTag;            // of the element that the Signature ends
    std::vector<std::wstring> contained;  // pieces of SignedXml, in this order
};

std::string CaseName(const testing::TestParamInfo<ShapeCase>& info)
{
    return info.param.name;
}

class SignedShape : public testing::TestWithParam<ShapeCase> {};

// Signs the case's document and checks the text twice: the expected pieces must appear in order,
// and the Signature must stand directly before its parent's end tag.
TEST_P(SignedShape, HasTheReferenceLocationAndKeyInfoAsked)
{
    const ShapeCase& c = GetParam();
    CXmlSigner signer;
    Apply(signer, c.shape);
    Select(signer, Rsa2048Certificate());
    const Watched call = WatchedSign(signer, c.xml);
    // Stops here on failure, because the checks below would otherwise search the results of a
    // signing that never happened.
    ASSERT_TRUE(call.result) << Describe(call.boxes);
    EXPECT_TRUE(call.boxes.empty()) << Describe(call.boxes);

    const Results results = ResultsOf(signer);
    // Each search starts behind the previous match, so the pieces must appear in order and without
    // overlap. In the UBL case the filled first ExtensionContent is matched first, which forces
    // the piece with the Signature to be found in the second one.
    size_t at = 0;
    for (const std::wstring& piece : c.contained) {
        const size_t found = results.signedXml.find(piece, at);
        EXPECT_NE(found, std::wstring::npos) << std::string(piece.begin(), piece.end()) << "\nin "
                                             << std::string(results.signedXml.begin(), results.signedXml.end());
        // A missing piece leaves the position where it was, so the later pieces are still looked
        // for and reported on their own.
        if (found != std::wstring::npos)
            at = found + piece.size();
    }
    // The Signature ends its parent.
    const size_t end = results.signedXml.rfind(c.parentEndTag);
    ASSERT_NE(end, std::wstring::npos);
    // Both values are unsigned: without this check a Signature longer than the text before the end
    // tag would make the subtraction below wrap, and substr would throw.
    ASSERT_GE(end, results.signature.size());
    // The end tag was searched from the back, so with repeated names the last one counts: of the
    // two ExtensionContent end tags in the UBL case, the second. No character may stand between
    // the Signature and that tag.
    EXPECT_EQ(results.signedXml.substr(end - results.signature.size(), results.signature.size()), results.signature);
    WriteSignedOutput(signer, std::wstring(c.name, c.name + strlen(c.name)), Rsa2048Certificate(), c.xml,
                      c.parentEndTag);
}

const wchar_t kC14n[] = L"http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
// Also the value that GetCanonicalization must return after the short name EXC-C14N was set, since
// the getter answers with the URI whichever form was written.
const wchar_t kExcC14n[] = L"http://www.w3.org/2001/10/xml-exc-c14n#";
const wchar_t kC14n11[] = L"http://www.w3.org/2006/12/xml-c14n11";

std::wstring Method(const wchar_t* uri)
{
    return std::wstring(L"<CanonicalizationMethod Algorithm=\"") + uri + L"\"/>";
}

// The enveloped transform has to come first: it removes the Signature from a set of nodes, while
// canonicalisation turns the nodes into bytes, from which nothing can be taken out any more.
std::wstring Transforms(const wchar_t* uri)
{
    return std::wstring(L"<Transforms>") + kEnveloped + L"<Transform Algorithm=\"" + uri + L"\"/></Transforms>";
}

const std::wstring kNfe =
    L"<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe35080599999090910270550010000000011518005123\" "
    L"versao=\"4.00\"><ide><cUF>35</cUF></ide><emit><CNPJ>99999090910270</CNPJ></emit></infNFe></NFe>";

// The root is in a default namespace and the ext prefix is declared only one level down. The
// location /Invoice/ext:UBLExtensions/... thus needs an unprefixed step to match the default
// namespace, and a prefix to be resolved where its step is taken. The first ExtensionContent is
// filled and the second empty, so a wrong choice between them shows.
const std::wstring kUbl = L"<Invoice xmlns=\"urn:example:ubl:Invoice-2\" "
                          L"xmlns:cbc=\"urn:example:ubl:CommonBasicComponents-2\">"
                          L"<ext:UBLExtensions xmlns:ext=\"urn:example:ubl:CommonExtensionComponents-2\">"
                          L"<ext:UBLExtension><ext:ExtensionContent><Other/></ext:ExtensionContent></ext:UBLExtension>"
                          L"<ext:UBLExtension><ext:ExtensionContent></ext:ExtensionContent></ext:UBLExtension>"
                          L"</ext:UBLExtensions><cbc:ID>F001-1</cbc:ID></Invoice>";

// The expected transforms follow one rule: a reference by Id names its canonicalisation even when
// it is C14N 1.0, while a whole-document reference names it only when it is another one, as
// ExclusiveWholeDocument does. C14n11ById gives the method by its full URI, the other cases by
// short name or default.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SignedShape,
    testing::Values(
        // NF-e: infNFe by its Id, enveloped then C14N 1.0, the certificate alone.
        ShapeCase{"NfeInfNfeById",
                  kNfe,
                  {L"#NFe35080599999090910270550010000000011518005123", L"", L"c14n", L"X509Certificate"},
                  L"</NFe>",
                  {L"</infNFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>" + Method(kC14n),
                   L"<Reference URI=\"#NFe35080599999090910270550010000000011518005123\">" + Transforms(kC14n),
                   L"</SignatureValue><KeyInfo><X509Data><X509Certificate>",
                   L"</X509Certificate></X509Data></KeyInfo></Signature></NFe>"}},
        // The Signature inside the element that it signs: the enveloped transform takes it out.
        ShapeCase{"InsideTheSignedElement",
                  L"<doc><a><b xml:id=\"deep\"><c>text</c></b></a></doc>",
                  {L"#deep", L"/doc/a/b"},
                  L"</b>",
                  {L"<Reference URI=\"#deep\">" + Transforms(kC14n), L"</Signature></b></a></doc>"}},
        // UBL: the second ExtensionContent, its prefix declared on the way down
        // and copied onto the Signature with the root's.
        ShapeCase{"UblExtensionContent",
                  kUbl,
                  {L"", L"/Invoice/ext:UBLExtensions/ext:UBLExtension[2]/ext:ExtensionContent"},
                  L"</ext:ExtensionContent>",
                  {L"<ext:ExtensionContent><Other/></ext:ExtensionContent>",
                   L"<ext:ExtensionContent><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\" "
                   L"xmlns:cbc=\"urn:example:ubl:CommonBasicComponents-2\" "
                   L"xmlns:ext=\"urn:example:ubl:CommonExtensionComponents-2\">",
                   L"<Reference URI=\"\"><Transforms>" + std::wstring(kEnveloped) + L"</Transforms>",
                   L"</Signature></ext:ExtensionContent></ext:UBLExtension></ext:UBLExtensions>"}},
        // The element signed by its Id holds an undeclaration: SignedXml writes it once, as the document does.
        ShapeCase{"UndeclaredDefaultInsideTheSignedElement",
                  L"<r xmlns=\"urn:r\"><e Id=\"v\"><f xmlns=\"\"><vProd>1.00</vProd></f></e></r>",
                  {L"#v"},
                  L"</r>",
                  {L"<r xmlns=\"urn:r\"><e Id=\"v\"><f xmlns=\"\"><vProd>1.00</vProd></f></e><Signature ",
                   L"<Reference URI=\"#v\">" + Transforms(kC14n)}},
        ShapeCase{"ExclusiveWholeDocument",
                  L"<p:r xmlns:p=\"urn:p\" xmlns:q=\"urn:q\"><p:a q:b=\"1\"/></p:r>",
                  {L"", L"", L"exc-c14n"},
                  L"</p:r>",
                  {Method(kExcC14n), L"<Reference URI=\"\">" + Transforms(kExcC14n)}},
        ShapeCase{"C14n11ById",
                  L"<r xml:lang=\"pt\"><s xml:space=\"preserve\" Id=\"s1\"><t/></s></r>",
                  {L"#s1", L"", L"http://www.w3.org/2006/12/xml-c14n11", L"KeyValue"},
                  L"</r>",
                  {Method(kC14n11), L"<Reference URI=\"#s1\">" + Transforms(kC14n11),
                   L"<KeyInfo><KeyValue><RSAKeyValue>", L"</RSAKeyValue></KeyValue></KeyInfo></Signature></r>"}}),
    CaseName);

// The XML text of a name: the parts that the serialiser escapes, unescaped.
std::wstring Unescaped(std::wstring text)
{
    // The ampersand goes last. The text &amp;lt; stands for the four characters &lt; and comes out
    // so; with the ampersand first it would become &lt; early and then be turned into a bare < by
    // the later pass.
    for (const auto& [escaped, plain] : {std::pair<const wchar_t*, const wchar_t*>{L"&lt;", L"<"},
                                         {L"&gt;", L">"},
                                         {L"&quot;", L"\""},
                                         {L"&amp;", L"&"}})
        for (size_t at = text.find(escaped); at != std::wstring::npos; at = text.find(escaped, at))
            text.replace(at, wcslen(escaped), plain);
    return text;
}

std::wstring FixtureLine(const std::wstring& file)
{
    std::string text = ReadTestCertificateFile(file);
    // Takes off every trailing line break, whether LF or CRLF; the test for empty comes first
    // because back() on an empty string is undefined.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    // Each byte becomes one wide character without any UTF-8 decoding, so the fixture lines
    // compare correctly only while they are ASCII.
    return std::wstring(text.begin(), text.end());
}

// Finds only start tags written without attributes, and gives the texts in document order. No
// match gives an empty vector, so callers assert the size before they index.
std::vector<std::wstring> AllElementTexts(const std::wstring& xml, const std::wstring& name)
{
    std::vector<std::wstring> texts;
    const std::wstring start = L"<" + name + L">";
    const std::wstring end = L"</" + name + L">";
    for (size_t at = xml.find(start); at != std::wstring::npos; at = xml.find(start, at)) {
        at += start.size();
        // The position now stands at the text itself, and the next search goes on from there.
        // Without an end tag the length is larger than what is left, and substr returns the rest
        // of the string.
        texts.push_back(xml.substr(at, xml.find(end, at) - at));
    }
    return texts;
}

std::vector<BYTE> FixtureDer(const std::wstring& name)
{
    const std::string der = ReadTestCertificateFile(name + L".cert.der");
    // The conversion from char to BYTE keeps all eight bits, so bytes from 0x80 up compare equal
    // to the decoded Base64 even where char is signed.
    return std::vector<BYTE>(der.begin(), der.end());
}

// Every item, in the order written: KeyValue after X509Data, the chain
// without its root, the issuer and subject as openssl writes them.
TEST(KeyInfoContent, WritesEachItemInTheOrderAsked)
{
    CXmlSigner signer;
    // Two spaces, a tab and mixed case are all accepted here. The getter gives the words back in
    // their proper spelling with single spaces, in the order asked.
    ASSERT_TRUE(signer.SetKeyInfoContent(L"x509chain  X509IssuerSerial\tX509SubjectName KEYVALUE"));
    EXPECT_EQ(signer.GetKeyInfoContent(), L"X509Chain X509IssuerSerial X509SubjectName KeyValue");
    Select(signer, ChainedCertificate());
    const std::wstring xml = L"<r><a/></r>";
    const Watched call = WatchedSign(signer, xml);
    ASSERT_TRUE(call.result) << Describe(call.boxes);

    const std::wstring signature = signer.GetSignature().str();
    // This compares structure only: the issuer, serial and subject are copied from the signature
    // itself, and the Base64 values are masked as *. Their contents are checked below against the
    // fixtures.
    EXPECT_EQ(Masked(signature.substr(signature.find(L"<KeyInfo>"))),
              L"<KeyInfo><X509Data><X509Certificate>*</X509Certificate><X509Certificate>*</X509Certificate>"
              L"<X509IssuerSerial><X509IssuerName>" +
                  ElementText(signature, L"X509IssuerName") + L"</X509IssuerName><X509SerialNumber>" +
                  ElementText(signature, L"X509SerialNumber") +
                  L"</X509SerialNumber></X509IssuerSerial>"
                  L"<X509SubjectName>" +
                  ElementText(signature, L"X509SubjectName") +
                  L"</X509SubjectName></X509Data><KeyValue><RSAKeyValue><Modulus>*</Modulus><Exponent>*</Exponent>"
                  L"</RSAKeyValue></KeyValue></KeyInfo></Signature>");
    const std::vector<std::wstring> certificates = AllElementTexts(signature, L"X509Certificate");
    ASSERT_EQ(certificates.size(), 2u);
    // The signing certificate comes first and its issuer follows.
    EXPECT_EQ(Base64Decode(certificates[0]), FixtureDer(L"chained"));
    EXPECT_EQ(Base64Decode(certificates[1]), FixtureDer(L"chainca"));
    EXPECT_EQ(Unescaped(ElementText(signature, L"X509IssuerName")), FixtureLine(L"chained.issuer.txt"));
    EXPECT_EQ(ElementText(signature, L"X509SerialNumber"), FixtureLine(L"chained.serial.txt"));
    EXPECT_EQ(Unescaped(ElementText(signature, L"X509SubjectName")), FixtureLine(L"chained.subject.txt"));
    WriteSignedOutput(signer, L"KeyInfoEveryItem", ChainedCertificate(), xml, L"</r>");
}

// A self-signed certificate is its own root: the chain is the certificate alone.
TEST(KeyInfoContent, ChainOfASelfSignedCertificateIsTheCertificate)
{
    CXmlSigner signer;
    ASSERT_TRUE(signer.SetKeyInfoContent(L"X509Chain"));
    Select(signer, Rsa1024Certificate());
    ASSERT_TRUE(WatchedSign(signer, L"<r/>").result);
    const std::vector<std::wstring> certificates = AllElementTexts(signer.GetSignature().str(), L"X509Certificate");
    ASSERT_EQ(certificates.size(), 1u);
    EXPECT_EQ(Base64Decode(certificates[0]), CertificateDer(Rsa1024Certificate()));
}

TEST(KeyInfoContent, NoWordsIsNoKeyInfo)
{
    CXmlSigner signer;
    // Blanks alone are a valid, empty list and not a refused value.
    ASSERT_TRUE(signer.SetKeyInfoContent(L"  "));
    EXPECT_EQ(signer.GetKeyInfoContent(), L"");
    Select(signer, Rsa1024Certificate());
    ASSERT_TRUE(WatchedSign(signer, L"<r><a/></r>").result);
    const Results results = ResultsOf(signer);
    EXPECT_EQ(results.signature.find(L"KeyInfo"), std::wstring::npos);
    // With no KeyInfo to leave out, both forms of the signature must be the same text.
    EXPECT_EQ(results.withoutKeyInfo, results.signature);
    WriteSignedOutput(signer, L"NoKeyInfo", Rsa1024Certificate(), L"<r><a/></r>", L"</r>");
}

// At every default the output is byte for byte the one without any shape written.
TEST(SignatureShape, DefaultsWrittenOutGiveTheDefaultSignature)
{
    // The root carries an Id that the default empty reference does not use, and a prefix whose
    // declaration is expected again on the Signature.
    const std::wstring xml = L"<d:doc xmlns:d=\"urn:d\" Id=\"x\"><a/></d:doc>";
    CXmlSigner untouched;
    Select(untouched, Rsa1024Certificate());
    ASSERT_TRUE(WatchedSign(untouched, xml).result);

    CXmlSigner written;
    // Writes the defaults in their other spellings, the full URI and lower-case words, so the test
    // also shows that the spelling does not reach the output.
    Apply(written, Shape{L"", L"", L"http://www.w3.org/TR/2001/REC-xml-c14n-20010315", L"keyvalue x509certificate"});
    Select(written, Rsa1024Certificate());
    ASSERT_TRUE(WatchedSign(written, xml).result);
    // Even the signature values can be compared, because the default RSA-SHA1 method uses PKCS #1
    // v1.5 padding, which has no random part: the same key and input give the same bytes.
    EXPECT_EQ(ResultsOf(written), ResultsOf(untouched));
    EXPECT_EQ(Masked(untouched.GetSignature().str()), ExpectedMaskedSignature(L" xmlns:d=\"urn:d\""));
}

struct FailureCase {
    const char* name;
    std::wstring xml;
    Shape shape;
    // The full text, expected both in the box and from LastError.
    std::wstring message;
};

class ShapeFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(ShapeFailure, ShowsOneBoxAndKeepsTheResults)
{
    const FailureCase& c = GetParam();
    CXmlSigner signer;
    Select(signer, Rsa1024Certificate());
    // A first success gives the signer results that a failing call could spoil; with empty results
    // the last check would prove little.
    ASSERT_TRUE(WatchedSign(signer, L"<earlier/>").result);
    const Results earlier = ResultsOf(signer);
    // Apply asserts that every setter accepts its value, so these shapes are well-formed and can
    // fail only when they meet the document in Sign.
    Apply(signer, c.shape);
    const Watched call = WatchedSign(signer, c.xml);
    EXPECT_FALSE(call.result);
    ASSERT_EQ(call.boxes.size(), 1u) << Describe(call.boxes);
    EXPECT_EQ(call.boxes[0].text, c.message);
    EXPECT_EQ(call.boxes[0].icon, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(signer.Errors().LastError(), c.message);
    EXPECT_EQ(ResultsOf(signer), earlier);
}

// Id, id, ID and xml:id all count as Ids, so two different spellings with one value still clash.
// An entity used twice puts its element into the document twice. Steps compare namespaces, not
// prefixes: in PrefixOfAnotherNamespace p means urn:b while the child is in urn:a. Positions count
// from 1, so a[3] misses when there are two.
INSTANTIATE_TEST_SUITE_P(
    Failures, ShapeFailure,
    testing::Values(
        FailureCase{"NoSuchId", L"<r><a Id=\"b\"/></r>", {L"#a"}, L"No element has the Id 'a'."},
        // An attribute in a namespace named Id is not an Id.
        FailureCase{
            "NamespacedIdIsNoId", L"<r xmlns:p=\"urn:p\"><a p:Id=\"a\"/></r>", {L"#a"}, L"No element has the Id 'a'."},
        FailureCase{
            "TwoElements", L"<r><a Id=\"x\"/><b id=\"x\"/></r>", {L"#x"}, L"More than one element has the Id 'x'."},
        FailureCase{
            "IdAndXmlId", L"<r><a ID=\"x\"/><b xml:id=\"x\"/></r>", {L"#x"}, L"More than one element has the Id 'x'."},
        FailureCase{"IdInAnEntityUsedTwice",
                    L"<!DOCTYPE r [<!ENTITY e \"<a Id='x'/>\">]><r>&e;&e;</r>",
                    {L"#x"},
                    L"More than one element has the Id 'x'."},
        FailureCase{"NoSuchLocation", L"<r><a/></r>", {L"", L"/r/b"}, L"No element at the signature location '/r/b'."},
        FailureCase{"PositionPastTheLast",
                    L"<r><a/><a/></r>",
                    {L"", L"/r/a[3]"},
                    L"No element at the signature location '/r/a[3]'."},
        FailureCase{"RootOfAnotherName", L"<r/>", {L"", L"/s"}, L"No element at the signature location '/s'."},
        FailureCase{
            "UndeclaredPrefix", L"<r><a/></r>", {L"", L"/r/p:a"}, L"No element at the signature location '/r/p:a'."},
        // The step's prefix names the namespace that it has at that place.
        FailureCase{"PrefixOfAnotherNamespace",
                    L"<r xmlns:p=\"urn:b\"><q:x xmlns:q=\"urn:a\"/></r>",
                    {L"", L"/r/p:x"},
                    L"No element at the signature location '/r/p:x'."},
        FailureCase{"UnprefixedStepOutsideTheDefaultNamespace",
                    L"<r><q:x xmlns:q=\"urn:a\"/></r>",
                    {L"", L"/r/x"},
                    L"No element at the signature location '/r/x'."}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A refused write keeps the old value and reports why, naming what is accepted.
TEST(SignatureShape, RefusedWritesKeepTheOldValue)
{
    CXmlSigner signer;
    // The refusals are read through LastError, with the message boxes switched off.
    signer.Errors().SetShowsBoxes(false);
    // All four values differ from the defaults, so a refused write that reset a setting instead of
    // keeping it would show in the checks at the end.
    ASSERT_TRUE(signer.SetReferenceUri(L"#keep"));
    ASSERT_TRUE(signer.SetSignatureLocation(L"/r/keep[2]"));
    ASSERT_TRUE(signer.SetCanonicalization(L"EXC-C14N"));
    ASSERT_TRUE(signer.SetKeyInfoContent(L"X509Certificate"));

    // What is accepted is # followed by a name without a colon: the list covers an empty name, a
    // missing #, a leading digit, a colon, a space, another document's URI and a second #.
    for (const wchar_t* uri : {L"#", L"keep", L"#1a", L"#a:b", L"#a b", L"http://example.org/#a", L"##a"}) {
        EXPECT_FALSE(signer.SetReferenceUri(uri));
        // rfind with position 0 can match only at the start, so this tests for a prefix and leaves
        // the list of accepted values open.
        EXPECT_EQ(signer.Errors().LastError().rfind(L"Malformed reference URI. Accepted: ", 0), 0u);
    }
    // A path starts with a single slash, has no empty step and selects elements only. A position
    // is a decimal from 1 to 2147483647 without leading zeros, so 2147483648 is one too many and
    // 01 is refused. A step has at most one colon, with a name on both sides.
    for (const wchar_t* path : {L"r", L"/", L"//r", L"/r/", L"/r[0]", L"/r[-1]", L"/r[2147483648]", L"/r[01]", L"/r[1",
                                L"/r[]", L"/r[x]", L"/r/p:", L"/r/:a", L"/r/a:b:c", L"/r/1a", L"/r/@a"}) {
        EXPECT_FALSE(signer.SetSignatureLocation(path)) << std::string(path, path + wcslen(path));
        EXPECT_EQ(signer.Errors().LastError().rfind(L"Malformed signature location. Accepted: ", 0), 0u);
    }
    // Short names ignore case, as EXC-C14N above shows, but URIs must match exactly. An empty
    // string is refused and does not mean the default.
    for (const wchar_t* name : {L"", L"C14N 1.1", L"http://www.w3.org/2001/10/XML-EXC-C14N#",
                                L"http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments"}) {
        EXPECT_FALSE(signer.SetCanonicalization(name));
        EXPECT_EQ(signer.Errors().LastError().rfind(L"Unknown canonicalization. Accepted: ", 0), 0u);
    }
    // Repeats are found without regard to case, and a comma does not separate words.
    for (const wchar_t* words : {L"KeyName", L"KeyValue keyvalue", L"X509Certificate,KeyValue", L"RSAKeyValue"}) {
        EXPECT_FALSE(signer.SetKeyInfoContent(words));
        EXPECT_EQ(signer.Errors().LastError().rfind(L"Unknown or repeated KeyInfo content. Accepted: ", 0), 0u);
    }
    EXPECT_EQ(signer.GetReferenceUri(), L"#keep");
    EXPECT_EQ(signer.GetSignatureLocation(), L"/r/keep[2]");
    EXPECT_STREQ(signer.GetCanonicalization(), kExcC14n);
    EXPECT_EQ(signer.GetKeyInfoContent(), L"X509Certificate");

    // The largest position is taken; and a long path is read in one pass.
    EXPECT_TRUE(signer.SetSignatureLocation(L"/r/a[2147483647]"));
    std::wstring longPath;
    // Each step is 8 characters, so the loop ends at exactly 1048576 characters, or 131072 steps.
    while (longPath.size() < 1024 * 1024)
        longPath += L"/step[7]";
    EXPECT_TRUE(signer.SetSignatureLocation(longPath));
}

}  // namespace
