// Signature wrapping: a signed document that the control made, edited the
// way an attacker edits one (the signed element moved aside and a forged
// copy put where a host reads, a second element of the same Id, the
// Signature moved, another Signature added). Verify refuses each, or
// accepts it with the report showing where the covered element really is.
#include "BoxWatcher.h"
#include "ControlSigning.h"
#include "ControlTest.h"
#include "ControlVerifying.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A UBL-like invoice: the Signature goes into the extension's content, the
// signed element follows.
constexpr wchar_t kInvoice[] =
    L"<Invoice xmlns:ext=\"urn:ext\"><ext:UBLExtensions><ext:UBLExtension><ext:ExtensionContent/>"
    L"</ext:UBLExtension></ext:UBLExtensions><Data Id=\"D1\"><Total>12.50</Total></Data></Invoice>";
constexpr wchar_t kLocation[] = L"/Invoice/ext:UBLExtensions/ext:UBLExtension/ext:ExtensionContent";
const std::wstring kSigned = L"<Data Id=\"D1\"><Total>12.50</Total></Data>";
const std::wstring kForged = L"<Data><Total>99.00</Total></Data>";
constexpr wchar_t kDsig[] = L"http://www.w3.org/2000/09/xmldsig#";

// The text with the first `from` replaced; a fixture that no longer
// matches the signer's output fails the row instead of testing nothing.
std::wstring Replaced(const std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    const size_t at = text.find(from);
    if (at == std::wstring::npos) {
        ADD_FAILURE() << "the text holds no " << testing::PrintToString(from);
        return text;
    }
    return text.substr(0, at) + to + text.substr(at + from.size());
}

// The first Signature element of a text that the control signed.
std::wstring SignatureOf(const std::wstring& xml)
{
    const size_t start = xml.find(L"<Signature xmlns=\"");
    const size_t end = xml.find(L"</Signature>", start);
    if (start == std::wstring::npos || end == std::wstring::npos) {
        ADD_FAILURE() << "no Signature in the signed text";
        return {};
    }
    return xml.substr(start, end + 12 - start);
}

using Resign = std::function<std::wstring(const std::wstring& xml)>;

struct WrappingCase {
    const char* name;
    const wchar_t* referenceUri;     // how the control signs kInvoice
    const wchar_t* signatureFormat;  // XMLDSig or a XAdES form
    // The attacker's document, from the signed one; `sign` signs a text as the row's signing did.
    std::function<std::wstring(const std::wstring& signedXml, const Resign& sign)> edit;
    std::wstring message;                   // LastError and the box; empty: Verify is TRUE
    std::vector<std::wstring> firstCovers;  // signature 1's references in the report, URI=path
};

std::vector<WrappingCase> Cases()
{
    const auto sameId = [](const std::wstring& attribute, bool before) {
        return [attribute, before](const std::wstring& s, const Resign&) {
            const std::wstring twin = L"<Data " + attribute + L"=\"D1\"><Total>99.00</Total></Data>";
            return Replaced(s, kSigned, before ? twin + kSigned : kSigned + twin);
        };
    };
    const std::wstring duplicate = L"Signature 1 is invalid: the Id 'D1' is carried by more than one element.";
    const std::wstring digest = L"Signature 1 is invalid: reference '#D1' does not match its digest.";
    return {
        {"moved into a second extension, a forged copy in its place",
         L"#D1",
         L"XMLDSig",
         [](const std::wstring& s, const Resign&) {
             return Replaced(Replaced(s, kSigned, kForged), L"</ext:UBLExtensions>",
                             L"<ext:UBLExtension>" + kSigned + L"</ext:UBLExtension></ext:UBLExtensions>");
         },
         L"",
         {L"#D1=/Invoice/ext:UBLExtensions/ext:UBLExtension[2]/Data"}},
        {"moved into a new wrapper, a forged copy in its place",
         L"#D1",
         L"XMLDSig",
         [](const std::wstring& s, const Resign&) {
             return Replaced(s, kSigned, L"<Wrapper>" + kSigned + L"</Wrapper>" + kForged);
         },
         L"",
         {L"#D1=/Invoice/Wrapper/Data"}},
        {"a forged copy put before it",
         L"#D1",
         L"XMLDSig",
         [](const std::wstring& s, const Resign&) { return Replaced(s, kSigned, kForged + kSigned); },
         L"",
         {L"#D1=/Invoice/Data[2]"}},
        {"a second Id before it", L"#D1", L"XMLDSig", sameId(L"Id", true), duplicate, {}},
        {"a second Id after it", L"#D1", L"XMLDSig", sameId(L"Id", false), duplicate, {}},
        {"a second Id as id", L"#D1", L"XMLDSig", sameId(L"id", true), duplicate, {}},
        {"a second Id as xml:id", L"#D1", L"XMLDSig", sameId(L"xml:id", true), duplicate, {}},
        {"a second Id declared by the DTD",
         L"#D1",
         L"XMLDSig",
         [](const std::wstring& s, const Resign&) {
             return L"<!DOCTYPE Invoice [<!ATTLIST Data key ID #IMPLIED>]>" +
                    Replaced(s, kSigned, L"<Data key=\"D1\"><Total>99.00</Total></Data>" + kSigned);
         },
         duplicate,
         {}},
        // The enveloped-signature transform takes out the whole Signature
        // that holds it, and so whatever was moved inside it.
        {"moved into the Signature's Object, a forged copy in its place",
         L"#D1",
         L"XMLDSig",
         [](const std::wstring& s, const Resign&) {
             return Replaced(Replaced(s, kSigned, kForged), L"</Signature>",
                             L"<Object><Data xmlns=\"\" Id=\"D1\"><Total>12.50</Total></Data></Object></Signature>");
         },
         digest,
         {}},
        // What XAdES signs in the Signature's Object is shown there.
        {"XAdES signed properties in the Signature's Object",
         L"#D1",
         L"XAdES-BES",
         [](const std::wstring& s, const Resign&) { return s; },
         L"",
         {L"#D1=/Invoice/Data", L"#SignedProperties-1=/Invoice/ext:UBLExtensions/ext:UBLExtension/"
                                L"ext:ExtensionContent/Signature/Object/xades:QualifyingProperties/"
                                L"xades:SignedProperties"}},
        // The enveloped transform takes out its own Signature only: another
        // one put inside the signed element is signed content that changed.
        {"a foreign Signature inside the signed element",
         L"#D1",
         L"XMLDSig",
         [](const std::wstring& s, const Resign&) {
             return Replaced(s, L"<Total>12.50</Total>",
                             L"<Total>12.50</Total><Signature xmlns=\"" + std::wstring(kDsig) +
                                 L"\"><Object><Total xmlns=\"\">99.00</Total></Object></Signature>");
         },
         digest,
         {}},
        {"its own Signature moved into the signed element",
         L"#D1",
         L"XMLDSig",
         [](const std::wstring& s, const Resign&) {
             const std::wstring signature = SignatureOf(s);
             return Replaced(Replaced(s, signature, L""), L"<Total>12.50</Total>",
                             L"<Total>12.50</Total>" + signature);
         },
         L"",
         {L"#D1=/Invoice/Data"}},
        {"whole document, the Signature moved to the end",
         L"",
         L"XMLDSig",
         [](const std::wstring& s, const Resign&) {
             const std::wstring signature = SignatureOf(s);
             return Replaced(Replaced(s, signature, L""), L"</Invoice>", signature + L"</Invoice>");
         },
         L"",
         {L"\"\"=/"}},
        // Someone else's signature, there before ours was made, no longer
        // matches the document that ours added to.
        {"whole document, another's invalid signature after it",
         L"",
         L"XMLDSig",
         [](const std::wstring& s, const Resign& sign) {
             return sign(Replaced(kInvoice, L"</Invoice>", SignatureOf(s) + L"</Invoice>"));
         },
         L"Signature 2 is invalid: reference '' does not match its digest.",
         {L"\"\"=/"}},
    };
}

class ControlWrapping : public SigningControlTest {
protected:
    void SetUp() override
    {
        SigningControlTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(SelectCertificate(m_control.get(), Rsa2048Certificate()));
        ASSERT_EQ(PutProperty(m_control.get(), L"VerifyTrust", *BoolValue(false).get()), S_OK);
        ASSERT_EQ(PutProperty(m_control.get(), L"SignatureLocation", *StringValue(kLocation).get()), S_OK);
    }

    std::wstring Sign(const std::wstring& xml)
    {
        EXPECT_TRUE(SignText(m_control.get(), xml.c_str()));
        return ResultsOf(m_control.get()).signedXml;
    }
};

TEST_F(ControlWrapping, EachAttackIsRefusedOrShowsWhereTheSignedElementIs)
{
    for (const WrappingCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(PutProperty(m_control.get(), L"ReferenceUri", *StringValue(c.referenceUri).get()), S_OK);
        ASSERT_EQ(PutProperty(m_control.get(), L"SignatureFormat", *StringValue(c.signatureFormat).get()), S_OK);
        const std::wstring signedXml = Sign(kInvoice);
        ASSERT_TRUE(WatchedVerify(m_control.get(), signedXml, 20000).result) << "the unedited document";
        const std::wstring attack = c.edit(signedXml, [this](const std::wstring& xml) { return Sign(xml); });

        const VerifyOutcome outcome = WatchedVerify(m_control.get(), attack, 20000);
        ASSERT_EQ(outcome.hr, S_OK);
        EXPECT_EQ(outcome.result, c.message.empty()) << testing::PrintToString(outcome.report);
        EXPECT_EQ(outcome.lastError, c.message);
        if (c.message.empty()) {
            EXPECT_TRUE(outcome.boxes.empty()) << Describe(outcome.boxes);
        } else {
            ASSERT_EQ(outcome.boxes.size(), 1u) << Describe(outcome.boxes);
            EXPECT_EQ(outcome.boxes[0].text, c.message);
        }
        const auto lines = ReportLines(outcome.report);
        ASSERT_FALSE(lines.empty());
        ASSERT_GE(lines[0].size(), 10u) << testing::PrintToString(outcome.report);
        if (!c.firstCovers.empty()) {
            EXPECT_EQ(lines[0][1], L"valid");
            EXPECT_EQ(lines[0][4], Rsa2048Certificate().thumbprint);
            EXPECT_EQ(CoveredReferences(lines[0]), c.firstCovers);
        }
        // The failing signature's line gives the same reason as the message.
        if (!c.message.empty()) {
            const size_t number = std::stoul(c.message.substr(10));
            ASSERT_LE(number, lines.size());
            const std::vector<std::wstring>& failing = lines[number - 1];
            ASSERT_GE(failing.size(), 3u);
            EXPECT_EQ(failing[1], L"invalid");
            const size_t reason = c.message.find(L": ") + 2;
            EXPECT_EQ(failing[2], c.message.substr(reason, c.message.size() - reason - 1));
        }
    }
}

}  // namespace
