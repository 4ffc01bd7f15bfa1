// The XAdES members through IDispatch, as a page's script reaches them: their
// defaults, what a write accepts and refuses, and what Sign then makes.
#include "BoxWatcher.h"
#include "ControlSigning.h"
#include "ControlTest.h"
#include "OutputDirectory.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Sets properties on a signing control, signs small documents and compares what the control then
// reports: the property read back, LastError, the message boxes, SigningTime and the signature
// texts. Writes go through Put and reads through Read or GetProperty. A value that the control
// refuses still returns S_OK, so a refusal has to be looked for in LastError, in a box or in the
// unchanged property. Settings stay on a control from one write to the next, which makes the order
// of rows and steps part of the tests. The recipes run on controls of their own and also write
// their signed documents to a directory.
constexpr wchar_t kSha256[] = L"http://www.w3.org/2001/04/xmlenc#sha256";
// The two digests differ in length as well as in text, and the EPES failures rely on that: 28
// base64 characters with one pad make 20 bytes, the size of a SHA-1 digest, and the 44 characters
// with one pad below make 32 bytes, the size of a SHA-256 digest.
constexpr wchar_t kSha1Digest[] = L"Ohixl6upD6av8N7pEvDABhEL6hM=";
constexpr wchar_t kSha256Digest[] = L"OESo4uE2ebzOYaG4YazF22/LXFo4ekhPCZ1reagb+sw=";
// Begins with a space because it is appended to the property's name, as in "The SignerRole" +
// kNotWritable. SignaturePolicyId has a message of its own, since it refuses white space too.
constexpr wchar_t kNotWritable[] =
    L" cannot be written into XML: it holds a control character, an unpaired surrogate or a noncharacter.";
constexpr wchar_t kNotBase64[] =
    L"The SignaturePolicyDigest is not base64 text (the letters, digits, + and /, padded with = to a multiple of "
    L"four characters, without white space).";

// Returns a placeholder for a value that is not a BSTR, so the wrong union member is never read
// and the caller's comparison fails with a readable text. The HRESULT is checked with EXPECT
// because gtest's ASSERT macros need a function that returns void.
std::wstring Read(IDispatch* control, const wchar_t* name)
{
    const DispatchCall read = GetProperty(control, name);
    EXPECT_EQ(read.hr, S_OK) << std::string(name, name + wcslen(name));
    return V_VT(read.result.get()) == VT_BSTR ? TextOf(*read.result.get()) : L"(not a string)";
}

std::wstring LastError(IDispatch* control)
{
    return Read(control, L"LastError");
}

// S_OK means only that the call went through, not that the control took the value. A failed ASSERT
// here returns from Put alone: the calling test records the failure and goes on to its next line.
void Put(IDispatch* control, const wchar_t* name, const VARIANT& value)
{
    ASSERT_EQ(PutProperty(control, name, value), S_OK) << std::string(name, name + wcslen(name));
}

// Sends the text as a string whatever the property's own type is, so the control has to convert
// "1" or "true" itself, as the recipes require. The temporary variant lives until the inner Put
// has returned.
void Put(IDispatch* control, const wchar_t* name, const wchar_t* text)
{
    Put(control, name, *StringValue(text).get());
}

// Builds the BSTR from an explicit length, so that a NUL inside the text reaches the control
// instead of ending the string there.
UniqueVariant Text(const std::wstring& text)
{
    UniqueVariant value;
    V_VT(value.get()) = VT_BSTR;
    V_BSTR(value.get()) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return value;
}

// The first element of that name in a signature, from its start tag to its end tag.
std::wstring ElementText(const std::wstring& xml, const std::wstring& name)
{
    // Looks for the start tag both without and with attributes and takes the earlier one; npos is
    // the largest size_t, so a form that is absent loses to one that is found. The closing bracket
    // or space after the name keeps xades:SigningCertificate from matching
    // xades:SigningCertificateV2.
    const size_t start = std::min(xml.find(L"<" + name + L">"), xml.find(L"<" + name + L" "));
    const size_t end = xml.find(L"</" + name + L">", start);
    if (start == std::wstring::npos || end == std::wstring::npos)
        return std::wstring();
    // The 3 counts the characters around the name in an end tag, two before it and one after. For
    // KeyInfo the end tag is 7 + 3 = 10 characters long.
    return xml.substr(start, end + name.size() + 3 - start);
}

// Gives the time in the same form as SigningTime. The fields are padded with zeros and run from
// year to second, so comparing two such texts as strings orders them by time. Milliseconds are
// dropped, and the 20 characters with their terminator fit the buffer.
std::wstring UtcNow()
{
    SYSTEMTIME now;
    GetSystemTime(&now);
    wchar_t text[32];
    swprintf(text, 32, L"%04u-%02u-%02uT%02u:%02u:%02uZ", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
             now.wSecond);
    return text;
}

class ControlXades : public SigningControlTest {
protected:
    // Lends the pointer without adding a reference; m_control keeps the object alive.
    IDispatch* Control() const { return m_control.get(); }

    // With ShowErrors off a failing call reports through LastError alone, so tests that start here
    // can make Sign fail without a BoxWatcher.
    void SelectAndHideBoxes()
    {
        ASSERT_TRUE(SelectCertificate(Control(), Rsa2048Certificate()));
        Put(Control(), L"ShowErrors", *BoolValue(false).get());
    }
};

// Reads by number instead of by name, so a member that moved to another DISPID fails here even if
// its name still works. No property is written first, since the values have to be those of a new
// control.
TEST_F(ControlXades, NewControlReadsTheDefaultsByDispid)
{
    // The type decides which column counts: text for VT_BSTR, number for VT_I4 and VT_BOOL. The
    // text is null in the rows that do not use it.
    const struct {
        DISPID dispid;
        VARTYPE type;
        const wchar_t* text;
        LONG number;
    } defaults[] = {
        {16, VT_BSTR, L"XMLDSig", 0}, {17, VT_I4, nullptr, 2},
        {18, VT_BSTR, L"", 0},        {19, VT_BSTR, L"", 0},
        {20, VT_BSTR, L"", 0},        {21, VT_BSTR, kSha256, 0},
        {22, VT_BSTR, L"", 0},        {23, VT_BOOL, nullptr, VARIANT_FALSE},
        {24, VT_BSTR, L"", 0},
    };
    for (const auto& expected : defaults) {
        SCOPED_TRACE(testing::Message() << "DISPID " << expected.dispid);
        const DispatchCall read = Invoke(Control(), expected.dispid, DISPATCH_PROPERTYGET);
        ASSERT_EQ(read.hr, S_OK);
        // Has to stop the test on a mismatch, because the branches below read the union member
        // that belongs to the expected type.
        ASSERT_EQ(V_VT(read.result.get()), expected.type);
        if (expected.type == VT_BSTR)
            EXPECT_EQ(TextOf(*read.result.get()), expected.text);
        else if (expected.type == VT_I4)
            EXPECT_EQ(V_I4(read.result.get()), expected.number);
        else
            EXPECT_EQ(V_BOOL(read.result.get()), expected.number);
    }
}

// Each write in turn on one control: accepted ones change what reads back,
// refused ones keep the value before and say why in LastError.
TEST_F(ControlXades, WritesTakeTheirValuesAndRefuseWhatXmlCannotHold)
{
    const std::wstring loneSurrogate(1, static_cast<wchar_t>(0xD800));
    // The length 7 counts the NUL. Without it the constructor would stop there and the row would
    // write just "em", which is valid text.
    const std::wstring withNul(L"em\0isor", 7);
    // A refused row's read column repeats the last accepted value, so rows of one property cannot
    // be reordered freely. An accepted row expects an empty LastError, which shows that success
    // clears the message of the refusal before it: "XADES-EPES" follows a refused empty format.
    // Accepted names may read back in another form, as "SHA1" does as a URI. The bad digests fail
    // in different ways: 27 characters without the pad, a space inside, and a pad before the last
    // character although the length is 28.
    const struct {
        const wchar_t* property;
        std::wstring written;
        std::wstring read;
        std::wstring error;  // empty: accepted
    } cases[] = {
        {L"SignatureFormat", L"xades-bes", L"XAdES-BES", L""},
        {L"SignatureFormat", L"XAdES", L"XAdES-BES",
         L"Unknown signature format. Accepted: XMLDSig, XAdES-BES, XAdES-EPES"},
        {L"SignatureFormat", L"", L"XAdES-BES", L"Unknown signature format. Accepted: XMLDSig, XAdES-BES, XAdES-EPES"},
        {L"SignatureFormat", L"XADES-EPES", L"XAdES-EPES", L""},
        {L"SignatureFormat", L"xmldsig", L"XMLDSig", L""},
        {L"SignaturePolicyId", L"urn:oid:2.16.724.1.3.1.1.2.1.9", L"urn:oid:2.16.724.1.3.1.1.2.1.9", L""},
        {L"SignaturePolicyId", L"http://example.com/a policy", L"urn:oid:2.16.724.1.3.1.1.2.1.9",
         L"The SignaturePolicyId cannot be written into XML: it holds white space, a control character, an "
         L"unpaired surrogate or a noncharacter."},
        {L"SignaturePolicyId", L"urn:" + loneSurrogate, L"urn:oid:2.16.724.1.3.1.1.2.1.9",
         L"The SignaturePolicyId cannot be written into XML: it holds white space, a control character, an "
         L"unpaired surrogate or a noncharacter."},
        {L"SignaturePolicyDescription", L"Pol\u00edtica de firma\tv3.1\nES", L"Pol\u00edtica de firma\tv3.1\nES", L""},
        {L"SignaturePolicyDescription", L"line\rbreak", L"Pol\u00edtica de firma\tv3.1\nES",
         std::wstring(L"The SignaturePolicyDescription") + kNotWritable},
        {L"SignaturePolicyDescription", L"\uFFFE", L"Pol\u00edtica de firma\tv3.1\nES",
         std::wstring(L"The SignaturePolicyDescription") + kNotWritable},
        {L"SignaturePolicyDescription", L"", L"", L""},
        {L"SignaturePolicyDigest", kSha1Digest, kSha1Digest, L""},
        {L"SignaturePolicyDigest", L"Ohixl6upD6av8N7pEvDABhEL6hM", kSha1Digest, kNotBase64},
        {L"SignaturePolicyDigest", L"Ohixl6up D6av8N7pEvDABhEL6hM=", kSha1Digest, kNotBase64},
        {L"SignaturePolicyDigest", L"Ohixl6upD6av8N7pEvDABhEL6h=M", kSha1Digest, kNotBase64},
        {L"SignaturePolicyDigest", L"", L"", L""},
        {L"SignaturePolicyDigestMethod", L"SHA1", L"http://www.w3.org/2000/09/xmldsig#sha1", L""},
        {L"SignaturePolicyDigestMethod", L"md5", L"http://www.w3.org/2000/09/xmldsig#sha1",
         L"Unknown policy digest method. Accepted: http://www.w3.org/2000/09/xmldsig#sha1, "
         L"http://www.w3.org/2001/04/xmlenc#sha256, http://www.w3.org/2001/04/xmlenc#sha512, sha1, sha256, sha512"},
        {L"SignaturePolicyDigestMethod", L"http://www.w3.org/2001/04/xmlenc#sha512",
         L"http://www.w3.org/2001/04/xmlenc#sha512", L""},
        {L"SignerRole", L"emisor <&> \"x\"", L"emisor <&> \"x\"", L""},
        {L"SignerRole", withNul, L"emisor <&> \"x\"", std::wstring(L"The SignerRole") + kNotWritable},
        {L"SignerRole", L"a" + loneSurrogate + L"b", L"emisor <&> \"x\"",
         std::wstring(L"The SignerRole") + kNotWritable},
    };
    Put(Control(), L"ShowErrors", *BoolValue(false).get());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.property, c.property + wcslen(c.property))
                                        << " := " << testing::PrintToString(c.written));
        Put(Control(), c.property, *Text(c.written).get());
        EXPECT_EQ(Read(Control(), c.property), c.read);
        EXPECT_EQ(LastError(Control()), c.error);
    }
}

TEST_F(ControlXades, VersionAndSignKeyInfoTakeNumbersAndBooleans)
{
    Put(Control(), L"ShowErrors", *BoolValue(false).get());
    // The refused 3, 0 and -2 all leave the 1 that was accepted first. Ending on 2 matters for the
    // string "1" written afterwards: it has to change the value to pass.
    const struct {
        LONG written;
        LONG read;
        bool refused;
    } versions[] = {{1, 1, false}, {3, 1, true}, {0, 1, true}, {-2, 1, true}, {2, 2, false}};
    for (const auto& c : versions) {
        SCOPED_TRACE(testing::Message() << "version " << c.written);
        Put(Control(), L"SigningCertificateVersion", *IntValue(c.written).get());
        EXPECT_EQ(V_I4(GetProperty(Control(), L"SigningCertificateVersion").result.get()), c.read);
        EXPECT_EQ(LastError(Control()), c.refused ? L"Unknown signing certificate version. Accepted: 1, 2" : L"");
    }
    // A script's string converts to the number.
    Put(Control(), L"SigningCertificateVersion", L"1");
    EXPECT_EQ(V_I4(GetProperty(Control(), L"SigningCertificateVersion").result.get()), 1);
    // Text that is no number fails the call itself, unlike the number 3, which returns S_OK and is
    // refused through LastError. Put cannot be used here because it asserts S_OK.
    EXPECT_EQ(PutProperty(Control(), L"SigningCertificateVersion", *StringValue(L"two").get()), DISP_E_TYPEMISMATCH);

    Put(Control(), L"SignKeyInfo", *BoolValue(true).get());
    EXPECT_EQ(V_BOOL(GetProperty(Control(), L"SignKeyInfo").result.get()), VARIANT_TRUE);
    // An integer converts too: 0 turns off the flag that the lines above have just turned on.
    Put(Control(), L"SignKeyInfo", *IntValue(0).get());
    EXPECT_EQ(V_BOOL(GetProperty(Control(), L"SignKeyInfo").result.get()), VARIANT_FALSE);
}

TEST_F(ControlXades, ARefusedWriteShowsOneBoxWhenBoxesAreOn)
{
    // Has to exist before the write, because the box comes up during that call.
    BoxWatcher boxes;
    Put(Control(), L"SignaturePolicyDigest", L"not base64!");
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u) << Describe(shown);
    EXPECT_EQ(shown[0].text, kNotBase64);
    // MB_ICONERROR is a signed constant; the cast avoids comparing signed with unsigned inside
    // EXPECT_EQ.
    EXPECT_EQ(shown[0].icon, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(LastError(Control()), kNotBase64);
}

// Settings that only XAdES reads change nothing while the format is XMLDSig.
TEST_F(ControlXades, TheDefaultFormatSignsAsBefore)
{
    ASSERT_TRUE(SelectCertificate(Control(), Rsa2048Certificate()));
    BoxWatcher boxes;
    ASSERT_TRUE(SignText(Control(), L"<doc><item>1</item></doc>"));
    // Kept as the reference for the second signing. Comparing whole results works because the same
    // text, key and settings give the same signature again; a signing time or random padding in it
    // would make the two differ.
    const SignResults plain = ResultsOf(Control());

    Put(Control(), L"SignaturePolicyId", L"urn:oid:1.2.3");
    Put(Control(), L"SignaturePolicyDigest", kSha256Digest);
    Put(Control(), L"SignerRole", L"emisor");
    Put(Control(), L"SignKeyInfo", *BoolValue(true).get());
    Put(Control(), L"SigningCertificateVersion", *IntValue(1).get());
    ASSERT_TRUE(SignText(Control(), L"<doc><item>1</item></doc>"));
    EXPECT_TRUE(ResultsOf(Control()) == plain);
    // XAdES signatures carry Ids such as KeyInfo-1 and SignedProperties-1 and hold their
    // properties in an Object. Finding neither here shows that the plain format is free of them.
    EXPECT_EQ(plain.signature.find(L"Id="), std::wstring::npos);
    EXPECT_EQ(plain.signature.find(L"Object"), std::wstring::npos);
    EXPECT_EQ(Read(Control(), L"SigningTime"), L"");
    EXPECT_TRUE(boxes.Boxes().empty()) << Describe(boxes.Boxes());
}

TEST_F(ControlXades, EpesWithoutWhatThePolicyNeedsFailsWithOneBoxAndKeepsTheResults)
{
    // A successful XAdES-BES signing comes first, so that there are results and a signing time
    // which the failures below could wrongly clear or replace.
    ASSERT_TRUE(SelectCertificate(Control(), Rsa2048Certificate()));
    Put(Control(), L"SignatureFormat", L"XAdES-BES");
    ASSERT_TRUE(SignText(Control(), L"<doc/>"));
    const SignResults before = ResultsOf(Control());
    const std::wstring signingTime = Read(Control(), L"SigningTime");
    ASSERT_FALSE(signingTime.empty());

    Put(Control(), L"SignatureFormat", L"XAdES-EPES");
    // Each row breaks one requirement and meets those checked before it. The last two have valid
    // base64 of the wrong size: 20 bytes where SHA-256 needs 32, then 32 bytes where SHA-512 needs
    // 64.
    const struct {
        const wchar_t* policyId;
        const wchar_t* digest;
        const wchar_t* method;
        const wchar_t* box;
    } cases[] = {
        {L"", kSha256Digest, L"sha256", L"XAdES-EPES needs the signature policy's identifier: set SignaturePolicyId."},
        {L"urn:oid:1.2.3", L"", L"sha256",
         L"XAdES-EPES needs the signature policy's digest: set SignaturePolicyDigest."},
        {L"urn:oid:1.2.3", kSha1Digest, L"sha256",
         L"The SignaturePolicyDigest does not have the length of a digest of its SignaturePolicyDigestMethod."},
        {L"urn:oid:1.2.3", kSha256Digest, L"sha512",
         L"The SignaturePolicyDigest does not have the length of a digest of its SignaturePolicyDigestMethod."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.box, c.box + wcslen(c.box)));
        // All three are written again for every row, since the control still holds the previous
        // row's values. Digest and method arrive in separate writes, and whether their lengths
        // agree is reported by Sign.
        Put(Control(), L"SignaturePolicyId", c.policyId);
        Put(Control(), L"SignaturePolicyDigest", c.digest);
        Put(Control(), L"SignaturePolicyDigestMethod", c.method);
        // Made anew for each row and after the writes, so the single box counted below belongs to
        // this row's Sign.
        BoxWatcher boxes;
        EXPECT_FALSE(SignText(Control(), L"<doc/>"));
        const auto shown = boxes.Boxes();
        ASSERT_EQ(shown.size(), 1u) << Describe(shown);
        EXPECT_EQ(shown[0].text, c.box);
        EXPECT_TRUE(ResultsOf(Control()) == before);
        EXPECT_EQ(Read(Control(), L"SigningTime"), signingTime);
    }
}

TEST_F(ControlXades, SigningTimeIsTheLastXadesSigningsAndEmptyAfterAPlainOne)
{
    SelectAndHideBoxes();
    Put(Control(), L"SignatureFormat", L"XAdES-BES");
    // The clock is read on both sides of the signing. All three times are in whole seconds and may
    // be equal, hence the comparisons that allow equality.
    const std::wstring before = UtcNow();
    ASSERT_TRUE(SignText(Control(), L"<doc/>"));
    const std::wstring after = UtcNow();
    const std::wstring signingTime = Read(Control(), L"SigningTime");
    EXPECT_LE(before, signingTime);
    EXPECT_LE(signingTime, after);
    // A date of 10 characters, the T, a time of 8 and the Z make 20. A fraction of a second or a
    // numeric offset would change the length and spoil the string comparisons above.
    EXPECT_EQ(signingTime.size(), 20u) << "YYYY-MM-DDThh:mm:ssZ";
    EXPECT_EQ(ElementText(ResultsOf(Control()).signature, L"xades:SigningTime"),
              L"<xades:SigningTime>" + signingTime + L"</xades:SigningTime>");

    // Read-only: a write changes nothing.
    Put(Control(), L"SigningTime", L"2026-01-01T00:00:00Z");
    EXPECT_EQ(Read(Control(), L"SigningTime"), signingTime);

    // A failed Sign leaves the results, and the time with them.
    EXPECT_FALSE(SignText(Control(), L"<doc>"));
    // The document was a start tag without its end tag, which is not well-formed XML, so Sign had
    // nothing that it could sign.
    EXPECT_EQ(Read(Control(), L"SigningTime"), signingTime);

    // Comes last because a successful plain signing empties SigningTime, and the checks above need
    // the XAdES time still there.
    Put(Control(), L"SignatureFormat", L"XMLDSig");
    ASSERT_TRUE(SignText(Control(), L"<doc/>"));
    EXPECT_EQ(Read(Control(), L"SigningTime"), L"");
}

TEST_F(ControlXades, SignatureWithoutKeyInfoLeavesOutOnlyKeyInfo)
{
    SelectAndHideBoxes();
    Put(Control(), L"SignatureFormat", L"XAdES-BES");
    Put(Control(), L"SignerRole", L"<b>emisor</b> & co");
    ASSERT_TRUE(SignText(Control(), L"<doc><item>1</item></doc>"));
    const SignResults results = ResultsOf(Control());

    std::wstring withoutKeyInfo = results.signature;
    const std::wstring keyInfo = ElementText(withoutKeyInfo, L"KeyInfo");
    // Without this check the test would also pass if both signatures lacked KeyInfo, as there
    // would be nothing to cut out.
    ASSERT_FALSE(keyInfo.empty());
    withoutKeyInfo.erase(withoutKeyInfo.find(keyInfo), keyInfo.size());
    // Compares the whole text, so any difference besides the missing KeyInfo element fails, even
    // one of white space.
    EXPECT_EQ(results.signatureWithoutKeyInfo, withoutKeyInfo);
    EXPECT_NE(results.signatureWithoutKeyInfo.find(L"<xades:QualifyingProperties"), std::wstring::npos);
    // The signature has to appear in the signed document character for character, not merely as
    // equivalent XML.
    EXPECT_NE(results.signedXml.find(results.signature), std::wstring::npos);
    // The role is text, escaped by the serialiser, not markup.
    EXPECT_EQ(ElementText(results.signature, L"xades:ClaimedRole"),
              L"<xades:ClaimedRole>&lt;b&gt;emisor&lt;/b&gt; &amp; co</xades:ClaimedRole>");
}

// The recipes of docs/recipes.md, as a page sets them; xmlsec1 verifies what they
// sign on the Linux side (control_output_verification).
TEST_F(ControlXades, RecipesOfTheReadme)
{
    struct Setting {
        const wchar_t* property;
        const wchar_t* value;
    };
    // The expected piece shows that a recipe's settings took effect. In sri the reference to
    // KeyInfo-1 is there because SignKeyInfo is on. The dian and baseline-b recipes leave
    // SigningCertificateVersion alone and expect element names ending in V2.
    const struct {
        const wchar_t* name;
        const wchar_t* document;
        std::vector<Setting> settings;
        const wchar_t* expected;  // a piece of the Signature that the recipe is about
    } recipes[] = {
        {L"facturae",
         L"<fe:Facturae xmlns:fe=\"http://www.facturae.gob.es/formato/Versiones/Facturaev3_2_2.xml\">"
         L"<FileHeader><SchemaVersion>3.2.2</SchemaVersion></FileHeader></fe:Facturae>",
         {{L"SignatureMethod", L"rsa-sha256"},
          {L"SignatureFormat", L"XAdES-EPES"},
          {L"SigningCertificateVersion", L"1"},
          {L"SignaturePolicyId",
           L"http://www.facturae.es/politica_de_firma_formato_facturae/politica_de_firma_formato_facturae_v3_1.pdf"},
          {L"SignaturePolicyDescription", L"Pol\u00edtica de Firma FacturaE v3.1"},
          {L"SignaturePolicyDigest", kSha1Digest},
          {L"SignaturePolicyDigestMethod", L"sha1"},
          {L"SignerRole", L"emisor"}},
         L"<xades:ClaimedRole>emisor</xades:ClaimedRole>"},
        {L"sri",
         L"<factura id=\"comprobante\" version=\"1.1.0\"><infoTributaria><ruc>1790011674001</ruc>"
         L"</infoTributaria></factura>",
         {{L"SignatureMethod", L"rsa-sha1"},
          {L"SignatureFormat", L"XAdES-BES"},
          {L"ReferenceUri", L"#comprobante"},
          {L"SigningCertificateVersion", L"1"},
          {L"SignKeyInfo", L"true"}},
         L"<Reference URI=\"#KeyInfo-1\">"},
        {L"dian",
         L"<Invoice xmlns=\"urn:example:ubl:schema:xsd:Invoice-2\" "
         L"xmlns:ext=\"urn:example:ubl:schema:xsd:CommonExtensionComponents-2\">"
         L"<ext:UBLExtensions><ext:UBLExtension><ext:ExtensionContent/></ext:UBLExtension>"
         L"<ext:UBLExtension><ext:ExtensionContent/></ext:UBLExtension></ext:UBLExtensions>"
         L"<ID>SETP990000002</ID></Invoice>",
         {{L"SignatureMethod", L"rsa-sha256"},
          {L"SignatureFormat", L"XAdES-EPES"},
          {L"SignatureLocation", L"/Invoice/ext:UBLExtensions/ext:UBLExtension[2]/ext:ExtensionContent"},
          {L"KeyInfoContent", L"X509Certificate"},
          {L"SignaturePolicyId", L"https://facturaelectronica.dian.gov.co/politicadefirma/v2/politicadefirmav2.pdf"},
          {L"SignaturePolicyDigest", kSha256Digest},
          {L"SignaturePolicyDigestMethod", L"sha256"},
          {L"SignerRole", L"supplier"},
          {L"SignKeyInfo", L"true"}},
         L"<xades:SignerRoleV2>"},
        {L"baseline-b",
         L"<contract><party>A</party><party>B</party></contract>",
         {{L"SignatureMethod", L"rsa-sha256"}, {L"SignatureFormat", L"XAdES-BES"}},
         L"<xades:SigningCertificateV2>"},
    };
    const OutputDirectory output(CONTROL_SIGNED_OUTPUT_DIR);
    for (const auto& recipe : recipes) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(recipe.name)));
        // A new control for each recipe keeps settings from carrying over; otherwise the
        // SignatureLocation of dian would still be set when baseline-b signs a document without
        // such a path.
        const ComPtr<IDispatch> control = m_module.CreateControl();
        ASSERT_TRUE(control);
        // Made before the settings are written, because Put passes when a value is refused. The
        // box of such a refusal is then caught by the check for no boxes after signing.
        BoxWatcher boxes;
        for (const Setting& setting : recipe.settings)
            Put(control.get(), setting.property, setting.value);
        ASSERT_TRUE(SelectCertificate(control.get(), Rsa2048Certificate()));
        // Uses EXPECT so that a failed signing still goes on to the next line, which prints the
        // boxes and with them the reason.
        EXPECT_TRUE(SignText(control.get(), recipe.document));
        EXPECT_TRUE(boxes.Boxes().empty()) << Describe(boxes.Boxes());
        const SignResults results = ResultsOf(control.get());
        EXPECT_NE(results.signature.find(recipe.expected), std::wstring::npos);
        // Gives names such as xades-recipe-sri.rsa2048.signed.xml, in the order case, certificate,
        // kind. The certificate part is fixed text and has to agree with the certificate selected
        // above.
        output.Write(std::wstring(L"xades-recipe-") + recipe.name + L".rsa2048.signed.xml", results.signedXml);
    }
}

}  // namespace
