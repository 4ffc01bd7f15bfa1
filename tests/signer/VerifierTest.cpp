// Verify over what the signer makes: each shape verifies and its report says
// who signed, how and what each reference covers; a signature without a key
// takes the selected certificate; several signatures get a line each; the
// first failure is the one reported.
#include "Base64Text.h"
#include "SignerTestSupport.h"
#include "XmlVerifier.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

// The Id "H1" is the target of the "#H1" references, and ">17<" is the text that tests change. It
// lies inside inv:Head, so a change to it breaks a reference to "#H1" as well as one to the whole
// document; the inv:Line elements are covered only by the latter.
const wchar_t kInvoice[] = L"<inv:Invoice xmlns:inv=\"urn:invoice\"><inv:Head Id=\"H1\"><inv:No>17</inv:No></inv:Head>"
                           L"<inv:Line>a</inv:Line><inv:Line>b</inv:Line></inv:Invoice>";

// Keeps empty parts, so n separators always give n + 1 parts and a column keeps its index even
// when those before it are empty: "1\t\tx" gives "1", "" and "x". An empty text gives one empty
// part.
std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::wstring::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

// The report's lines, each split into its columns.
std::vector<std::vector<std::wstring>> ReportRows(const CXmlVerifier& verifier)
{
    // Call this only after a Verify that found a signature: the report must end in a line break.
    // The columns that the tests read are 0 the signature's number, 1 valid or invalid, 2 the
    // reason, 3 the signer's subject, 4 its thumbprint, 5 the method's URI, 6 the trust and 9 what
    // the references cover.
    std::vector<std::vector<std::wstring>> rows;
    std::wstring report = verifier.Report();
    EXPECT_GE(report.size(), 2u);
    EXPECT_EQ(report.substr(report.size() - 2), L"\r\n");
    // Without this, the final line break would give an empty extra row and the tests that count
    // rows would see one too many.
    report.erase(report.size() - 2);
    for (const std::wstring& line : Split(report, L'\n')) {
        std::wstring row = line;
        if (!row.empty() && row.back() == L'\r')
            row.pop_back();
        rows.push_back(Split(row, L'\t'));
    }
    return rows;
}

std::wstring ThumbprintOf(const TestCertificate& certificate)
{
    return certificate.thumbprint;
}

// Signer and verifier share one error reporter, the signer's. The tests therefore read the
// verifier's failures from m_signer.Errors(), and a failed signing would show up in the same
// place.
class VerifierTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Must come before Select, which looks the certificate up by its thumbprint.
        InstallTestCertificates();
        m_signer.Errors().SetShowsBoxes(false);
        Select(m_signer, Rsa2048Certificate());
        // The self-signed test certificates would otherwise fail for lack of a trusted root, and
        // hide what the other tests look at. The trust test switches the check on itself.
        m_verifier.SetVerifyTrust(false);
    }

    std::wstring Signed(const std::wstring& xml)
    {
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
        // this method returns a string.
        EXPECT_TRUE(m_signer.Sign(xml)) << m_signer.Errors().LastError();
        return m_signer.GetSignedXml().str();
    }

    bool Verify(const std::wstring& xml, PCCERT_CONTEXT selected = nullptr)
    {
        // Drops the message of an earlier call, so that what LastError holds afterwards comes from
        // this Verify.
        m_signer.Errors().Clear();
        return m_verifier.Verify(xml, selected);
    }

    CXmlSigner m_signer;
    // Must stay below m_signer: members are constructed in the order of their declaration, and
    // this initialiser already uses the signer's reporter.
    CXmlVerifier m_verifier{m_signer.Errors()};
};

// The fields from method to keyInfo go into the signer's setters; methodUri and covered are what
// report columns 5 and 9 must then say.
struct ShapeCase {
    const char* name;
    const wchar_t* method;
    const wchar_t* referenceUri;
    const wchar_t* canonicalization;
    const wchar_t* keyInfo;
    const wchar_t* methodUri;
    const wchar_t* covered;
};

// Takes WithParamInterface and not TestWithParam, since VerifierTest already derives from
// testing::Test and a second Test base would be ambiguous.
class VerifierShapeTest : public VerifierTest, public testing::WithParamInterface<ShapeCase> {};

TEST_P(VerifierShapeTest, VerifiesAndReportsTheSignerAndWhatIsCovered)
{
    const ShapeCase& shape = GetParam();
    ASSERT_TRUE(m_signer.SetSignatureMethod(shape.method));
    ASSERT_TRUE(m_signer.SetReferenceUri(shape.referenceUri));
    ASSERT_TRUE(m_signer.SetCanonicalization(shape.canonicalization));
    ASSERT_TRUE(m_signer.SetKeyInfoContent(shape.keyInfo));
    // The four settings apply to the signing that follows, so they are all made before it.
    const std::wstring signedXml = Signed(kInvoice);

    ASSERT_TRUE(Verify(signedXml)) << m_signer.Errors().LastError();
    EXPECT_EQ(m_signer.Errors().LastError(), L"");
    const auto rows = ReportRows(m_verifier);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], L"1");
    EXPECT_EQ(rows[0][1], L"valid");
    EXPECT_EQ(rows[0][2], L"");
    EXPECT_EQ(rows[0][5], shape.methodUri);
    EXPECT_EQ(rows[0][6], L"not checked");
    // Guards the index 9 below: a row with fewer columns ends the test instead of reading past its
    // end.
    ASSERT_EQ(rows[0].size(), 10u);
    EXPECT_EQ(rows[0][9], shape.covered);
}

// A covered column reads URI=path: an empty URI is written as a pair of quotes and covers the root
// path "/", while "#H1" is resolved to the path of the element with that Id.
const ShapeCase kShapes[] = {
    {"Default", L"rsa-sha1", L"", L"c14n", L"KeyValue X509Certificate", L"http://www.w3.org/2000/09/xmldsig#rsa-sha1",
     L"\"\"=/"},
    {"ElementByIdExclusiveSha512", L"rsa-sha512", L"#H1", L"exc-c14n", L"X509Certificate",
     L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512", L"#H1=/inv:Invoice/inv:Head"},
    {"C14n11Sha256KeyValueOnly", L"rsa-sha256", L"", L"c14n11", L"KeyValue",
     L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256", L"\"\"=/"},
    {"ChainWithIssuerSerial", L"rsa-sha256", L"#H1", L"c14n", L"X509Chain X509IssuerSerial",
     L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256", L"#H1=/inv:Invoice/inv:Head"},
};
INSTANTIATE_TEST_SUITE_P(Shapes, VerifierShapeTest, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST_F(VerifierTest, ReportNamesTheCertificateThatSigned)
{
    ASSERT_TRUE(Verify(Signed(kInvoice)));
    const auto rows = ReportRows(m_verifier);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][3], m_verifier.SignerSubject());
    EXPECT_NE(rows[0][3].find(L"CN=Quillforge Test RSA 2048"), std::wstring::npos) << rows[0][3];
    EXPECT_EQ(rows[0][4], ThumbprintOf(Rsa2048Certificate()));
    EXPECT_EQ(m_verifier.SignerThumbprint(), ThumbprintOf(Rsa2048Certificate()));
}

// A bare RSA key is enough to verify the signature but says nothing about whose it is, so Verify
// succeeds while subject and thumbprint stay empty.
TEST_F(VerifierTest, BareKeyValueNamesNoCertificate)
{
    ASSERT_TRUE(m_signer.SetKeyInfoContent(L"KeyValue"));
    ASSERT_TRUE(Verify(Signed(kInvoice)));
    EXPECT_EQ(ReportRows(m_verifier)[0][3], L"");
    EXPECT_EQ(m_verifier.SignerThumbprint(), L"");
}

TEST_F(VerifierTest, ChangedContentNamesTheReference)
{
    std::wstring signedXml = Signed(kInvoice);
    // Both texts are four characters long, and the Signature itself is untouched. Only the digest
    // of the content stops matching, while the signature value would still verify.
    signedXml.replace(signedXml.find(L">17<"), 4, L">18<");
    EXPECT_FALSE(Verify(signedXml));
    EXPECT_EQ(m_signer.Errors().LastError(), L"Signature 1 is invalid: reference '' does not match its digest.");
    const auto rows = ReportRows(m_verifier);
    EXPECT_EQ(rows[0][1], L"invalid");
    EXPECT_EQ(rows[0][2], L"reference '' does not match its digest");
}

TEST_F(VerifierTest, ChangedSignatureValueFailsTheSignatureValue)
{
    std::wstring signedXml = Signed(kInvoice);
    // 15 is the length of "SignatureValue>", so value is the index of the first base64 character.
    // Were the text not found, npos + 15 would wrap round to 14 and the check below would fail.
    const size_t value = signedXml.find(L"SignatureValue>") + 15;
    ASSERT_GT(value, 15u);
    // Swaps one base64 letter for another valid one. The value still decodes to the same length
    // with a different fourth byte, so it fails at the key and not as malformed text.
    signedXml[value + 4] = signedXml[value + 4] == L'A' ? L'B' : L'A';
    EXPECT_FALSE(Verify(signedXml));
    EXPECT_EQ(m_signer.Errors().LastError(),
              L"Signature 1 is invalid: the signature value does not verify with the signer's key.");
    // The certificate in KeyInfo did not sign: it is nobody's signature.
    const auto rows = ReportRows(m_verifier);
    EXPECT_EQ(rows[0][3], L"");
    EXPECT_EQ(rows[0][4], L"");
    EXPECT_EQ(m_verifier.SignerSubject(), L"");
    EXPECT_EQ(m_verifier.SignerThumbprint(), L"");
}

// xmlsec1 and Santuario break base64 into lines of 64 or 76 characters;
// the control writes one line. Neither the value nor the certificate is
// signed, so the broken lines must verify, with the certificate read.
TEST_F(VerifierTest, Base64BrokenIntoLinesVerifies)
{
    // With the certificate as the only source of the key, verification succeeds only if its broken
    // base64 is read, too.
    ASSERT_TRUE(m_signer.SetKeyInfoContent(L"X509Certificate"));
    std::wstring signedXml = Signed(kInvoice);
    for (const wchar_t* element : {L"SignatureValue>", L"X509Certificate>"}) {
        const size_t start = signedXml.find(element) + wcslen(element);
        const size_t end = signedXml.find(L'<', start);
        // Makes sure that the last break, at 128, falls inside the text. A 2048-bit signature has
        // 256 bytes, which is 344 characters of base64.
        ASSERT_GT(end - start, 130u) << element;
        // Inserted from the back to the front, so that each break leaves the earlier offsets
        // valid. The result is a line break, 64 characters, LF, 64 more, CR LF and the rest, which
        // covers both kinds of line end.
        signedXml.insert(start + 128, L"\r\n");
        signedXml.insert(start + 64, L"\n");
        signedXml.insert(start, L"\n");
    }
    EXPECT_TRUE(Verify(signedXml)) << m_signer.Errors().LastError();
    EXPECT_EQ(m_verifier.SignerThumbprint(), ThumbprintOf(Rsa2048Certificate()));
}

// What SignatureWithoutKeyInfo gives a host, put where the Signature was.
TEST_F(VerifierTest, SignatureWithoutKeyTakesTheSelectedCertificate)
{
    const std::wstring signedXml = Signed(kInvoice);
    const std::wstring withKey = m_signer.GetSignature().str();
    const std::wstring withoutKey = m_signer.GetSignatureWithoutKeyInfo().str();
    std::wstring keyless = signedXml;
    // Relies on GetSignature giving the exact text that stands in the signed document; both must
    // come from the same signing.
    keyless.replace(keyless.find(withKey), withKey.size(), withoutKey);

    EXPECT_TRUE(Verify(keyless, m_signer.SelectedCertificate())) << m_signer.Errors().LastError();
    EXPECT_EQ(m_verifier.SignerThumbprint(), ThumbprintOf(Rsa2048Certificate()));

    // A second signer only to hold another certificate. The verifier still reports to m_signer's
    // reporter, which is why the message is read there.
    CXmlSigner other;
    other.Errors().SetShowsBoxes(false);
    Select(other, Rsa4096Certificate());
    EXPECT_FALSE(Verify(keyless, other.SelectedCertificate()));
    // The sizes follow from the keys: 2048 bits make a signature of 256 bytes, 4096 bits one of
    // 512. The mismatch in length is reported as such, and the certificate offered is not named as
    // signer.
    EXPECT_EQ(m_signer.Errors().LastError(),
              L"Signature 1 is invalid: the signature value is 256 bytes long, not the 512 of the signer's key.");
    EXPECT_EQ(m_verifier.SignerThumbprint(), L"");

    // Neither the document nor the caller offers a key, so the message asks for a certificate and
    // does not call the signature invalid.
    EXPECT_FALSE(Verify(keyless, nullptr));
    EXPECT_EQ(m_signer.Errors().LastError(),
              L"Signature 1 carries no key: select the signer's certificate before Verify.");
}

// KeyInfo that offers no one key: a KeyValue with two, a certificate that
// CryptoAPI reads but whose subject cannot be written as a name (its first
// RDN's SET tag made context-specific, as a fuzzed byte did), a KeyInfo
// after the first. With the certificate beside it, a KeyValue of two keys is
// passed over; each alone is refused, never verified by a guess.
TEST_F(VerifierTest, KeyInfoThatOffersNoOneKeyIsRefused)
{
    // Signs afresh with the given KeyInfo content and then edits the text. KeyInfo is not covered
    // by the signature, so digest and signature value still hold and the outcome depends only on
    // how the key is chosen.
    const auto edited = [this](const wchar_t* keyInfo, const auto& edit) {
        EXPECT_TRUE(m_signer.SetKeyInfoContent(keyInfo));
        std::wstring text = Signed(kInvoice);
        edit(text);
        return text;
    };
    // Doubles the RSAKeyValue right behind itself; 14 is the length of its end tag. The two keys
    // are identical, and even so they count as more than one.
    const auto twoKeys = [](std::wstring& text) {
        const size_t start = text.find(L"<RSAKeyValue>");
        const size_t end = text.find(L"</RSAKeyValue>") + 14;
        text.insert(end, text.substr(start, end - start));
    };
    // The subject's encoded bytes, copied so that they can be searched for in the decoded
    // certificate.
    const CERT_NAME_BLOB& subject = m_signer.SelectedCertificate()->pCertInfo->Subject;
    const std::string name(reinterpret_cast<const char*>(subject.pbData), subject.cbData);
    const auto unwritableName = [&name](std::wstring& text) {
        const size_t start = text.find(L"<X509Certificate>") + 17;
        const size_t end = text.find(L"</X509Certificate>");
        std::string der;
        ASSERT_TRUE(DecodeBase64(text.substr(start, end - start), der));
        const size_t at = der.rfind(name);  // the subject, after the issuer of the same name
        ASSERT_NE(at, std::string::npos);
        // The name starts with a SEQUENCE tag and a one-byte length, so its first SET tag (0x31)
        // is at offset 2. This holds only for names shorter than 128 bytes, whose length fits one
        // byte; the check stops the edit otherwise.
        ASSERT_EQ(der[at + 2], '\x31');
        // Sets the top bit, turning the class from universal to context-specific: 0011 0001
        // becomes 1011 0001. No byte is added or removed, so all lengths in the encoding stay
        // right.
        der[at + 2] = '\xB1';
        const std::string encoded = EncodeBase64(reinterpret_cast<const unsigned char*>(der.data()), der.size());
        // Base64 is plain ASCII, so widening character by character is exact.
        text.replace(start, end - start, std::wstring(encoded.begin(), encoded.end()));
    };
    const auto secondKeyInfo = [](std::wstring& text) {
        const size_t start = text.find(L"<KeyInfo>");
        const size_t end = text.find(L"</KeyInfo>") + 10;
        text.insert(end, text.substr(start, end - start));
    };
    const std::wstring refused = L"Signature 1 is invalid: the signer's key is refused: ";
    // All texts are signed while this table is built, each with its own KeyInfo content; the loop
    // below only verifies them.
    const struct {
        const char* name;
        std::wstring text;
        std::wstring error;   // empty: verifies
        std::wstring signer;  // then the certificate named, if any
    } cases[] = {
        {"KeyValue of two keys", edited(L"KeyValue", twoKeys), refused + L"a KeyValue that holds more than one key.",
         L""},
        {"KeyValue of two keys beside the certificate", edited(L"KeyValue X509Certificate", twoKeys), L"",
         ThumbprintOf(Rsa2048Certificate())},
        {"certificate whose name cannot be written", edited(L"X509Certificate", unwritableName),
         refused + L"a certificate in KeyInfo cannot be read.", L""},
        {"the same beside KeyValue", edited(L"KeyValue X509Certificate", unwritableName), L"", L""},
        {"a second KeyInfo", edited(L"KeyValue X509Certificate", secondKeyInfo),
         L"Signature 1 is invalid: the signature has an element 'KeyInfo' where only one KeyInfo and then Objects "
         L"may follow its SignatureValue.",
         L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty expected error stands for success, so the one field decides both the result and
        // the message.
        EXPECT_EQ(Verify(c.text), c.error.empty());
        EXPECT_EQ(m_signer.Errors().LastError(), c.error);
        // For a failure, report column 2 holds the message without its beginning and its full
        // stop. The search stops at the first ": ", after "Signature 1 is invalid", so a second
        // colon further on stays part of the reason.
        if (c.error.empty())
            EXPECT_EQ(m_verifier.SignerThumbprint(), c.signer);
        else
            EXPECT_EQ(ReportRows(m_verifier)[0][2] + L".", c.error.substr(c.error.find(L": ") + 2));
    }
}

// A document signed twice, by Id and then as a whole: a line each, in
// document order, and the first signature's signer in the shortcuts.
TEST_F(VerifierTest, EverySignatureGetsItsLine)
{
    ASSERT_TRUE(m_signer.SetReferenceUri(L"#H1"));
    const std::wstring once = Signed(kInvoice);
    // The setting outlasts a signing: without this reset the second signature would again cover
    // only "#H1". With the empty URI it covers the whole document, the first signature included.
    ASSERT_TRUE(m_signer.SetReferenceUri(L""));
    // A different certificate for the second signature lets the thumbprints below show which row
    // belongs to which signer.
    Select(m_signer, Rsa4096Certificate());
    const std::wstring twice = Signed(once);

    ASSERT_TRUE(Verify(twice)) << m_signer.Errors().LastError();
    const auto rows = ReportRows(m_verifier);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], L"1");
    EXPECT_EQ(rows[1][0], L"2");
    EXPECT_EQ(rows[0][4], ThumbprintOf(Rsa2048Certificate()));
    EXPECT_EQ(rows[1][4], ThumbprintOf(Rsa4096Certificate()));
    EXPECT_EQ(rows[0][9], L"#H1=/inv:Invoice/inv:Head");
    EXPECT_EQ(rows[1][9], L"\"\"=/");
    EXPECT_EQ(m_verifier.SignerThumbprint(), ThumbprintOf(Rsa2048Certificate()));

    // The first signature's element changed: the outer one, over the whole
    // document, fails too; the first failure in document order is reported.
    std::wstring changed = twice;
    changed.replace(changed.find(L">17<"), 4, L">18<");
    EXPECT_FALSE(Verify(changed));
    EXPECT_EQ(m_signer.Errors().LastError(), L"Signature 1 is invalid: reference '#H1' does not match its digest.");
    // The second row has its own reason, so checking goes on after the first failure although
    // LastError names only that one.
    EXPECT_EQ(ReportRows(m_verifier)[1][2], L"reference '' does not match its digest");
}

TEST_F(VerifierTest, DocumentWithoutSignature)
{
    EXPECT_FALSE(Verify(kInvoice));
    EXPECT_EQ(m_signer.Errors().LastError(), L"The document holds no signature.");
    // No signature means no line at all, not even a line break, so ReportRows must not be used
    // here.
    EXPECT_EQ(m_verifier.Report(), L"");
}

// The chain's root is in the user's "Root"; the self-signed certificate is
// in no trusted store. How the chain engine follows changes to "Root" is
// ChainTrustTest's.
TEST_F(VerifierTest, TrustIsTheChainsAndOnlyCheckedWhenAsked)
{
    Select(m_signer, ChainedCertificate());
    const std::wstring chained = Signed(kInvoice);
    Select(m_signer, Rsa2048Certificate());
    const std::wstring selfSigned = Signed(kInvoice);

    // Both documents were signed beforehand, so from here on only this switch and the
    // certificate's chain make the difference.
    m_verifier.SetVerifyTrust(true);
    EXPECT_TRUE(Verify(chained)) << m_signer.Errors().LastError();
    EXPECT_EQ(ReportRows(m_verifier)[0][6], L"trusted");

    EXPECT_FALSE(Verify(selfSigned));
    // Validity and trust are separate columns: Verify returns false for lack of trust, yet the
    // signature itself is still reported as valid. The message likewise says "not trusted" and not
    // "invalid".
    EXPECT_EQ(ReportRows(m_verifier)[0][1], L"valid");
    EXPECT_EQ(ReportRows(m_verifier)[0][6], L"the root is not trusted");
    EXPECT_EQ(m_signer.Errors().LastError(), L"Signature 1 is not trusted: the root is not trusted.");

    // The same text that has just failed passes again, so the refusal came from the trust check
    // alone and leaves nothing behind in the verifier.
    m_verifier.SetVerifyTrust(false);
    EXPECT_TRUE(Verify(selfSigned));
    EXPECT_EQ(ReportRows(m_verifier)[0][6], L"not checked");
    EXPECT_EQ(m_signer.Errors().LastError(), L"");
}

// Does without the fixture, whose SetUp turns the check off and would hide the initial value. The
// suite has its own name because GoogleTest does not allow TEST and TEST_F in one suite.
TEST(Verifier, ChecksTrustUnlessToldNot)
{
    CErrorReporter errors;
    EXPECT_TRUE(CXmlVerifier(errors).GetVerifyTrust());
}

}  // namespace
