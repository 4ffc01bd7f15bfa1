// ReferenceUri, SignatureLocation, Canonicalization and KeyInfoContent driven
// through IDispatch, as a page's script does: their defaults, what a write
// takes and what it refuses (one box, LastError, the old value kept), and a
// signing in the shape that they set.
#include "BoxWatcher.h"
#include "ControlSigning.h"
#include "ControlTest.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>
#include <olectl.h>

#include <string>

namespace {

// Writes the four properties that shape a signature by name, reads them back, and then signs two
// documents to see the values arrive in the XML. The rows of kWrites run in order on one control,
// so a refused row is checked against the value that an earlier row left. The message constants
// are compared whole with both the box and LastError.
constexpr wchar_t kC14n[] = L"http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
constexpr wchar_t kExcC14n[] = L"http://www.w3.org/2001/10/xml-exc-c14n#";
constexpr wchar_t kC14n11[] = L"http://www.w3.org/2006/12/xml-c14n11";

// A change to the control's wording, even of a space, has to be made here as well, because the
// tests compare the full text and not a prefix.
constexpr wchar_t kMalformedUri[] =
    L"Malformed reference URI. Accepted: empty for the whole document, or # followed by an Id (an XML name "
    L"without a colon), such as #NFe35080599999090910270550010000000011518005123";
constexpr wchar_t kMalformedLocation[] =
    L"Malformed signature location. Accepted: empty for the root, or a path of child steps from the root "
    L"such as /Invoice/ext:UBLExtensions/ext:UBLExtension[1]/ext:ExtensionContent (names with the "
    L"document's prefixes, positions from 1)";
constexpr wchar_t kUnknownCanonicalization[] =
    L"Unknown canonicalization. Accepted: http://www.w3.org/TR/2001/REC-xml-c14n-20010315, "
    L"http://www.w3.org/2001/10/xml-exc-c14n#, http://www.w3.org/2006/12/xml-c14n11, c14n, exc-c14n, c14n11";
constexpr wchar_t kUnknownKeyInfo[] =
    L"Unknown or repeated KeyInfo content. Accepted: words separated by spaces, each at most once, from "
    L"KeyValue, X509Certificate, X509Chain, X509IssuerSerial, X509SubjectName; empty for no KeyInfo";

class ControlSignatureShape : public SigningControlTest {
protected:
    IDispatch* Control() const { return m_control.get(); }
    // The temporary that GetProperty returns lives to the end of the full expression, long enough
    // for TextOf to read the variant inside it.
    std::wstring Read(const wchar_t* name) const { return TextOf(*GetProperty(Control(), name).result.get()); }
};

TEST_F(ControlSignatureShape, NewControlReadsTheDefaultsByDispid)
{
    // The numbers are part of the contract: a host may keep a dispid and never ask for the name
    // again. So each row checks that the name maps to its number, then reads through the number
    // alone.
    const struct {
        DISPID dispid;
        const wchar_t* name;
        const wchar_t* value;
    } members[] = {
        {12, L"ReferenceUri", L""},
        {13, L"SignatureLocation", L""},
        {14, L"Canonicalization", kC14n},
        {15, L"KeyInfoContent", L"KeyValue X509Certificate"},
    };
    for (const auto& member : members) {
        EXPECT_EQ(IdOf(Control(), member.name), member.dispid) << member.name;
        DispatchCall read = Invoke(Control(), member.dispid, DISPATCH_PROPERTYGET);
        ASSERT_EQ(read.hr, S_OK) << member.name;
        ASSERT_EQ(V_VT(read.result.get()), VT_BSTR) << member.name;
        // By COM convention a null BSTR also stands for an empty string. The two empty defaults
        // must still arrive as an allocated string, so that a host which dereferences the pointer
        // can read them.
        EXPECT_NE(V_BSTR(read.result.get()), nullptr) << member.name;
        EXPECT_EQ(TextOf(*read.result.get()), member.value) << member.name;
    }
}

// One property write and the state it must leave. In a refused row the value read is the one from
// the last accepted row of the same property: "NFe3508" lacks the #, so ReferenceUri still reads
// "#NFe3508" from the row before.
struct Write {
    const wchar_t* property;
    const wchar_t* written;
    const wchar_t* read;     // after the write
    // Also the text expected in LastError; for an accepted write LastError must be empty.
    const wchar_t* refusal;  // the box's text; nullptr: taken
};

// In order: each write starts from what the rows before it left.
const Write kWrites[] = {
    {L"ReferenceUri", L"#NFe3508", L"#NFe3508", nullptr},
    {L"ReferenceUri", L"NFe3508", L"#NFe3508", kMalformedUri},
    {L"ReferenceUri", L"#a:b", L"#NFe3508", kMalformedUri},
    {L"ReferenceUri", L"#", L"#NFe3508", kMalformedUri},
    {L"ReferenceUri", L"", L"", nullptr},
    {L"SignatureLocation", L"/Invoice/ext:UBLExtensions/ext:UBLExtension[2]/ext:ExtensionContent",
     L"/Invoice/ext:UBLExtensions/ext:UBLExtension[2]/ext:ExtensionContent", nullptr},
    {L"SignatureLocation", L"/Invoice/a[0]", L"/Invoice/ext:UBLExtensions/ext:UBLExtension[2]/ext:ExtensionContent",
     kMalformedLocation},
    {L"SignatureLocation", L"/Invoice/a[-1]", L"/Invoice/ext:UBLExtensions/ext:UBLExtension[2]/ext:ExtensionContent",
     kMalformedLocation},
    {L"SignatureLocation", L"/Invoice/a[99999999999]",
     L"/Invoice/ext:UBLExtensions/ext:UBLExtension[2]/ext:ExtensionContent", kMalformedLocation},
    {L"SignatureLocation", L"Invoice", L"/Invoice/ext:UBLExtensions/ext:UBLExtension[2]/ext:ExtensionContent",
     kMalformedLocation},
    {L"SignatureLocation", L"", L"", nullptr},
    // Short names in any letter case, URIs exactly; read as the URI.
    {L"Canonicalization", L"EXC-C14N", kExcC14n, nullptr},
    {L"Canonicalization", L"c14n11", kC14n11, nullptr},
    {L"Canonicalization", L"http://www.w3.org/2006/12/XML-C14N11", kC14n11, kUnknownCanonicalization},
    {L"Canonicalization", L"c14n 1.1", kC14n11, kUnknownCanonicalization},
    {L"Canonicalization", kC14n, kC14n, nullptr},
    // Words in any letter case, read as they are spelt.
    {L"KeyInfoContent", L" x509certificate   X509IssuerSerial ", L"X509Certificate X509IssuerSerial", nullptr},
    {L"KeyInfoContent", L"X509Certificate X509Certificate", L"X509Certificate X509IssuerSerial", kUnknownKeyInfo},
    {L"KeyInfoContent", L"KeyName", L"X509Certificate X509IssuerSerial", kUnknownKeyInfo},
    {L"KeyInfoContent", L"", L"", nullptr},
    {L"KeyInfoContent", L"KeyValue X509Certificate", L"KeyValue X509Certificate", nullptr},
};

// A refused write shows one box (none with ShowErrors off), keeps its text in
// LastError and keeps the old value; none marks the control modified.
TEST_F(ControlSignatureShape, WritesTakeTheirValuesAndRefuseOthersWithOneBox)
{
    // InitNew gives IsDirty a known starting point, so the S_FALSE at the end speaks for the
    // writes of both passes.
    auto persist = ComPtr<IDispatch>::Borrow(Control()).query<IPersistStreamInit>(IID_IPersistStreamInit);
    ASSERT_TRUE(persist);
    ASSERT_EQ(persist->InitNew(), S_OK);
    // The second pass begins with what the first one left. That does no harm, because the first
    // row of each property is an accepted write and sets its own starting value.
    for (bool showErrors : {true, false}) {
        ASSERT_EQ(PutProperty(Control(), L"ShowErrors", *BoolValue(showErrors).get()), S_OK);
        for (const Write& write : kWrites) {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(write.property)) << " = "
                                            << testing::PrintToString(std::wstring(write.written)));
            // A new watcher for each row, so that the count below belongs to this write alone.
            BoxWatcher boxes;
            // A refused write returns S_OK too, so a script gets no exception from it; only the
            // box and LastError tell of the refusal.
            ASSERT_EQ(PutProperty(Control(), write.property, *StringValue(write.written).get()), S_OK);
            EXPECT_EQ(Read(write.property), write.read);
            // An accepted write must also clear the text of the refusal before it: "#" leaves the
            // malformed URI message, and the empty string written next has to remove it.
            EXPECT_EQ(Read(L"LastError"), write.refusal ? write.refusal : L"");
            const auto shown = boxes.Boxes();
            if (write.refusal && showErrors) {
                ASSERT_EQ(shown.size(), 1u) << Describe(shown);
                EXPECT_EQ(shown[0].text, write.refusal);
                EXPECT_EQ(shown[0].icon, static_cast<UINT>(MB_ICONERROR));
            } else {
                EXPECT_TRUE(shown.empty()) << Describe(shown);
            }
        }
    }
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
}

// What VariantChangeType makes a string of is taken as that string; what it
// cannot convert is refused by the dispatch itself, with no box and the value kept.
TEST_F(ControlSignatureShape, OtherVariantTypesAreConvertedOrRefused)
{
    for (const wchar_t* name : {L"ReferenceUri", L"SignatureLocation", L"Canonicalization", L"KeyInfoContent"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        const std::wstring before = Read(name);
        BoxWatcher boxes;
        UniqueVariant null;
        V_VT(null.get()) = VT_NULL;
        // Here the put itself fails with an HRESULT, unlike a string that the property refuses,
        // which returns S_OK.
        EXPECT_EQ(PutProperty(Control(), name, *null.get()), DISP_E_TYPEMISMATCH);
        EXPECT_EQ(Read(name), before);
        EXPECT_TRUE(boxes.Boxes().empty()) << Describe(boxes.Boxes());

        // 7 becomes "7", which none of them takes.
        ASSERT_EQ(PutProperty(Control(), name, *IntValue(7).get()), S_OK);
        EXPECT_EQ(Read(name), before);
        // The watcher has been open since before the VT_NULL put, which showed nothing, so this
        // one box belongs to the 7.
        EXPECT_EQ(boxes.Boxes().size(), 1u) << Describe(boxes.Boxes());
    }
}

// The shapes that the members set reach the signature: NF-e's and UBL's.
TEST_F(ControlSignatureShape, SigningTakesTheShapeThatTheMembersSet)
{
    ASSERT_TRUE(SelectCertificate(Control(), Rsa2048Certificate()));
    ASSERT_EQ(PutProperty(Control(), L"ReferenceUri", *StringValue(L"#NFe1").get()), S_OK);
    ASSERT_EQ(PutProperty(Control(), L"KeyInfoContent", *StringValue(L"X509Certificate").get()), S_OK);
    ASSERT_TRUE(SignText(Control(), L"<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe1\"><a/>"
                                    L"</infNFe></NFe>"));
    SignResults nfe = ResultsOf(Control());
    // One unbroken string fixes the order as well: the enveloped-signature transform comes before
    // the canonicalization. Canonicalization has not been written yet in this test, so its
    // default, kC14n, is expected.
    EXPECT_NE(nfe.signature.find(L"<Reference URI=\"#NFe1\"><Transforms><Transform Algorithm=\"http://www.w3.org/"
                                 L"2000/09/xmldsig#enveloped-signature\"/><Transform Algorithm=\"" +
                                 std::wstring(kC14n) + L"\"/></Transforms>"),
              std::wstring::npos);
    // KeyInfo has to follow SignatureValue directly and open with X509Data. The next check then
    // rules out KeyValue, which the default content would add, anywhere in the signature.
    EXPECT_NE(nfe.signature.find(L"</SignatureValue><KeyInfo><X509Data><X509Certificate>"), std::wstring::npos);
    EXPECT_EQ(nfe.signature.find(L"KeyValue"), std::wstring::npos);

    // The control still holds the first shape, so all four properties are written again. A
    // leftover "#NFe1" would name an Id that the Invoice does not have.
    ASSERT_EQ(PutProperty(Control(), L"ReferenceUri", *StringValue(L"").get()), S_OK);
    ASSERT_EQ(PutProperty(Control(), L"SignatureLocation", *StringValue(L"/Invoice/ext:UBLExtensions").get()), S_OK);
    ASSERT_EQ(PutProperty(Control(), L"Canonicalization", *StringValue(L"exc-c14n").get()), S_OK);
    ASSERT_EQ(PutProperty(Control(), L"KeyInfoContent", *StringValue(L"").get()), S_OK);
    ASSERT_TRUE(SignText(Control(), L"<Invoice xmlns:ext=\"urn:ext\"><ext:UBLExtensions/><ID>1</ID></Invoice>"));
    SignResults ubl = ResultsOf(Control());
    // Position 0 means that the signed text begins with the root element, with no XML declaration
    // before it. The empty UBLExtensions element has to be opened up to hold the signature, and
    // the ID element must still follow it.
    EXPECT_EQ(ubl.signedXml.find(L"<Invoice xmlns:ext=\"urn:ext\"><ext:UBLExtensions><Signature "), 0u);
    EXPECT_NE(ubl.signedXml.find(L"</Signature></ext:UBLExtensions><ID>1</ID></Invoice>"), std::wstring::npos);
    EXPECT_NE(ubl.signature.find(L"<CanonicalizationMethod Algorithm=\"" + std::wstring(kExcC14n) + L"\"/>"),
              std::wstring::npos);
    // With no KeyInfo content chosen there is nothing to leave out, so both forms of the signature
    // must be the same text.
    EXPECT_EQ(ubl.signature, ubl.signatureWithoutKeyInfo);
}

}  // namespace
