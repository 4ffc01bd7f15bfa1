// The exact form of the three results. Base64 values are masked here; their
// correctness is checked by the key-size tests and by xmlsec1 on the Linux side.
#include "SignerTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct FormCase {
    const char* name;
    std::wstring xml;
    std::wstring rootEndTag;
    std::wstring expectedSignedXmlBeforeSignature;  // masked SignedXml up to the Signature
    std::wstring copiedDeclarations;                // what the Signature start tag carries besides its own xmlns
    // The digest leaves out the processing instructions outside the root, as
    // SignedXml does: put back into a text that keeps them, a signature fails.
    WrittenForms forms = WrittenForms::All;
};

std::string CaseName(const testing::TestParamInfo<FormCase>& info)
{
    return info.param.name;
}

class SignedForm : public testing::TestWithParam<FormCase> {};

TEST_P(SignedForm, IsTheRootWithTheSignatureAsLastChild)
{
    const FormCase& c = GetParam();
    const TestCertificate& certificate = Rsa1024Certificate();
    CXmlSigner signer;
    Select(signer, certificate);
    const Watched call = WatchedSign(signer, c.xml);
    ASSERT_TRUE(call.result);
    EXPECT_TRUE(call.boxes.empty());

    const Results results = ResultsOf(signer);
    const std::wstring signature = ExpectedMaskedSignature(c.copiedDeclarations);
    EXPECT_EQ(Masked(results.signedXml), c.expectedSignedXmlBeforeSignature + signature + c.rootEndTag);
    EXPECT_EQ(Masked(results.signature), signature);
    EXPECT_EQ(Masked(results.withoutKeyInfo), ExpectedMaskedSignatureWithoutKeyInfo(c.copiedDeclarations));

    // The same signature with and without its KeyInfo, and the one in the document.
    std::wstring stripped = results.signature;
    const size_t keyInfo = stripped.find(L"<KeyInfo>");
    ASSERT_NE(keyInfo, std::wstring::npos);
    stripped.erase(keyInfo, stripped.find(L"</KeyInfo>") + 10 - keyInfo);
    EXPECT_EQ(results.withoutKeyInfo, stripped);
    EXPECT_EQ(results.signedXml.substr(results.signedXml.size() - results.signature.size() - c.rootEndTag.size(),
                                       results.signature.size()),
              results.signature);

    WriteSignedOutput(signer, std::wstring(c.name, c.name + strlen(c.name)), certificate, c.xml, c.rootEndTag,
                      c.forms);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, SignedForm,
    testing::Values(
        FormCase{"NoNamespaces", L"<root><a>text</a><b x=\"1\"/></root>", L"</root>", L"<root><a>text</a><b x=\"1\"/>",
                 L""},
        FormCase{"DefaultAndPrefixedNamespaces",
                 L"<d:doc xmlns=\"urn:default\" xmlns:d=\"urn:d\" xml:lang=\"en\" id=\"7\" xmlns:e=\"urn:e\">"
                 L"<e:item>1</e:item><plain/></d:doc>",
                 L"</d:doc>",
                 // The serialiser writes attributes in the order of its attribute map.
                 L"<d:doc xmlns:d=\"urn:d\" id=\"7\" xml:lang=\"en\" xmlns=\"urn:default\" xmlns:e=\"urn:e\">"
                 L"<e:item>1</e:item><plain/>",
                 L" xmlns:d=\"urn:d\" xmlns:e=\"urn:e\""},
        // A declaration is written where the document has one, and nowhere else.
        FormCase{"DefaultUndeclaredAboveDescendants",
                 L"<r xmlns=\"urn:r\"><e Id=\"v\"><f xmlns=\"\"><vProd>1.00</vProd></f></e></r>", L"</r>",
                 L"<r xmlns=\"urn:r\"><e Id=\"v\"><f xmlns=\"\"><vProd>1.00</vProd></f></e>", L""},
        FormCase{"DefaultUndeclaredOnAPrefixedElement",
                 L"<r xmlns=\"urn:d\" xmlns:p=\"urn:p\"><p:e xmlns=\"\"><f><g/></f></p:e><h/></r>", L"</r>",
                 L"<r xmlns=\"urn:d\" xmlns:p=\"urn:p\"><p:e xmlns=\"\"><f><g/></f></p:e><h/>", L" xmlns:p=\"urn:p\""},
        FormCase{"DefaultDeclaredOnPrefixedElements",
                 L"<p:r xmlns:p=\"urn:p\" xmlns=\"urn:d\"><c><d/></c><p:e xmlns=\"urn:e\"><f/></p:e>"
                 L"<p:u xmlns=\"\"><g><h/></g></p:u></p:r>",
                 L"</p:r>",
                 L"<p:r xmlns:p=\"urn:p\" xmlns=\"urn:d\"><c><d/></c><p:e xmlns=\"urn:e\"><f/></p:e>"
                 L"<p:u xmlns=\"\"><g><h/></g></p:u>",
                 L" xmlns:p=\"urn:p\""},
        FormCase{"PrefixesDeclaredOnceAreWrittenOnce",
                 L"<a:r xmlns:a=\"urn:a\"><a:e xmlns:b=\"urn:b\"><b:f a:x=\"1\"><a:g b:y=\"2\"/></b:f></a:e>"
                 L"<a:h xmlns:a=\"urn:a\"/></a:r>",
                 L"</a:r>",
                 L"<a:r xmlns:a=\"urn:a\"><a:e xmlns:b=\"urn:b\"><b:f a:x=\"1\"><a:g b:y=\"2\"/></b:f></a:e>"
                 L"<a:h xmlns:a=\"urn:a\"/>",
                 L" xmlns:a=\"urn:a\""},
        FormCase{"MixedCaseXmlnsPrefix", L"<r xmlns:XmlNs=\"urn:mixed\" XmlNs:flag=\"on\"><c/></r>", L"</r>",
                 L"<r xmlns:XmlNs=\"urn:mixed\" XmlNs:flag=\"on\"><c/>",
                 // "XmlNs:flag" is an attribute in the namespace urn:mixed, not a declaration.
                 L" xmlns:XmlNs=\"urn:mixed\""},
        FormCase{"XmlPrefixDeclaredOnRoot",
                 L"<r xmlns:xml=\"http://www.w3.org/XML/1998/namespace\" xmlns:p=\"urn:p\"><p:c/></r>", L"</r>",
                 L"<r xmlns:p=\"urn:p\" xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"><p:c/>",
                 // The xml prefix is bound everywhere: its declaration travels nowhere.
                 L" xmlns:p=\"urn:p\""},
        FormCase{"DeclarationsOnDescendantsOnly", L"<r><c xmlns:p=\"urn:p\" xmlns=\"urn:inner\"><p:x/></c></r>",
                 L"</r>", L"<r><c xmlns=\"urn:inner\" xmlns:p=\"urn:p\"><p:x/></c>", L""},
        FormCase{"PrologAndEpilogOutsideRoot",
                 L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE r>\n<!--before--><?pi data?>"
                 L"<r>line1\r\nline2<!--inside--></r>\n<!--after--><?pi after?>",
                 L"</r>", L"<r>line1\nline2<!--inside-->", L"", WrittenForms::SignedXmlOnly},
        FormCase{"CommentsOutsideRoot", L"<!--before-->\n<r xml:space=\"preserve\"> x </r>\n<!--after-->", L"</r>",
                 L"<r xml:space=\"preserve\"> x ", L""},
        FormCase{"Iso88591DeclarationReadAsUtf16",
                 L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>caf\u00E9 \u20AC \u4E2D</r>", L"</r>",
                 L"<r>caf\u00E9 \u20AC \u4E2D", L""}),
    CaseName);

TEST(SignedForm, SigningTwiceGivesTheSameTexts)
{
    CXmlSigner signer;
    Select(signer, Rsa2048Certificate());
    ASSERT_TRUE(WatchedSign(signer, L"<r><v>same</v></r>").result);
    const Results first = ResultsOf(signer);
    ASSERT_TRUE(WatchedSign(signer, L"<r><v>same</v></r>").result);
    EXPECT_EQ(ResultsOf(signer), first);
}

TEST(SignedForm, SignedDocumentGetsASecondSignatureAsLastChild)
{
    const TestCertificate& certificate = Rsa2048Certificate();
    CXmlSigner signer;
    Select(signer, certificate);
    ASSERT_TRUE(WatchedSign(signer, L"<r><v>twice</v></r>").result);
    const std::wstring once = signer.GetSignedXml().str();

    ASSERT_TRUE(WatchedSign(signer, once).result);
    const Results twice = ResultsOf(signer);
    // The first signature stays where it was; the new one follows it.
    EXPECT_EQ(twice.signedXml, once.substr(0, once.size() - 4) + twice.signature + L"</r>");
    // The new digest covers the first signature, so it differs from the first digest.
    EXPECT_NE(ElementText(twice.signature, L"DigestValue"), ElementText(once, L"DigestValue"));
    WriteSignedOutput(signer, L"AlreadySigned", certificate, once, L"</r>");
}

}  // namespace
