// A host that runs without anyone at the screen turns ShowErrors off: every
// failure then ends in FALSE without a box, and LastError holds the text that
// the box shows when boxes are on. With boxes on, they are as they always were.
#include "BoxWatcher.h"
#include "CertificateDialog.h"
#include "ControlSigning.h"
#include "ControlTest.h"
#include "PrivateKeyError.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>

namespace {

// Failures() describes each way to fail as a row of callables, and the first test runs every row
// twice on new controls, with boxes on and off, comparing LastError and the box with the row's
// text. The later tests stay on the fixture's control and follow LastError through failures and
// successes, and SignatureMethod through a chain of writes. Where a message ends in a platform
// error code, KeyMessage and HashMessage obtain the code at run time, since it is not fixed here.
constexpr wchar_t kUnknownMethod[] =
    L"Unknown signature method. Accepted: http://www.w3.org/2000/09/xmldsig#rsa-sha1, "
    L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256, http://www.w3.org/2001/04/xmldsig-more#rsa-sha512, "
    L"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256, http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha384, "
    L"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha512, "
    L"rsa-sha1, rsa-sha256, rsa-sha512, ecdsa-sha256, ecdsa-sha384, ecdsa-sha512";
constexpr wchar_t kRsaSha1[] = L"http://www.w3.org/2000/09/xmldsig#rsa-sha1";

bool IsTrue(const DispatchCall& call)
{
    // The type is checked before V_BOOL reads the union, which would otherwise be read as the
    // wrong member. VARIANT_TRUE is -1, so a comparison with true, which is 1, would fail.
    return call.hr == S_OK && V_VT(call.result.get()) == VT_BOOL && V_BOOL(call.result.get()) == VARIANT_TRUE;
}

std::wstring LastError(IDispatch* control)
{
    return TextOf(*GetProperty(control, L"LastError").result.get());
}

void SetShowErrors(IDispatch* control, bool show)
{
    // A failed ASSERT only leaves this helper and the calling test goes on, so the first test
    // reads ShowErrors back after the call.
    ASSERT_EQ(PutProperty(control, L"ShowErrors", *BoolValue(show).get()), S_OK);
}

std::wstring KeyMessage(const TestCertificate& certificate)
{
    const DWORD code = PlatformErrorForKeyOf(certificate);
    // EXPECT, because an ASSERT cannot be used in a function that returns a value. The two checks
    // catch a probe that succeeded or ended in ERROR_NOT_FOUND; the text would then be built from
    // a code that these rows are not about.
    EXPECT_NE(code, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_NE(code, static_cast<DWORD>(ERROR_NOT_FOUND));
    return AcquisitionMessageFor(code);
}

std::wstring HashMessage(ALG_ID hash, const wchar_t* name)
{
    const DWORD code = PlatformErrorForHashOf(Sha1OnlyProviderCertificate(), hash);
    EXPECT_NE(code, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_NE(code, static_cast<DWORD>(ERROR_NOT_FOUND));
    wchar_t hex[16];
    // Upper-case digits without padding, so a code of 0x80090008 ends the text as "Error code:
    // 0x80090008". The longest result is 0x, eight digits and the terminator, 11 characters, which
    // fits the 16.
    swprintf(hex, 16, L"0x%X", static_cast<unsigned>(code));
    return std::wstring(L"The certificate's key provider cannot sign with ") + name + L". Error code: " + hex;
}

// One failure: what brings the control there, the failing call (whose
// result is FALSE, or nothing for a property write), the text, and whether
// a box shows it when boxes are on.
struct Failure {
    const char* name;
    // Runs before the watcher is created, so nothing it does counts towards the boxes of the
    // failing call.
    std::function<void(IDispatch*)> prepare;
    std::function<DispatchCall(IDispatch*)> fail;
    // A function and not a string, so that the platform is probed for an error code only when the
    // row runs, not while the table is built.
    std::function<std::wstring()> text;
    // False for the thumbprint and cancelled dialog rows: they must stay without a box even when
    // boxes are on, and LastError is then the only account of the failure.
    bool boxed;
    // Handed to the BoxWatcher to answer a dialog that the call opens. A null handler also means
    // that no handled dialog is expected.
    BoxWatcher::Handler dialogs;
};

DispatchCall SignXml(IDispatch* control, const wchar_t* xml)
{
    return CallMethod(control, L"Sign", {StringValue(xml).get()});
}

std::vector<Failure> Failures()
{
    const auto nothing = [](IDispatch*) {};
    // Captures the function and not a certificate, so the certificate is fetched when the row
    // runs. The ASSERT inside ends only the lambda, not the test that calls it.
    const auto select = [](const TestCertificate& (*certificate)()) {
        return [certificate](IDispatch* control) { ASSERT_TRUE(SelectCertificate(control, certificate())); };
    };
    // Capturing the bare pointer is sound because the rows pass string literals, which outlive
    // this function.
    const auto byThumbprint = [](const wchar_t* thumbprint) {
        return [thumbprint](IDispatch* control) {
            return CallMethod(control, L"SelectCertificateByThumbprint", {StringValue(thumbprint).get()});
        };
    };
    return {
        {"sign before any selection", nothing, [](IDispatch* c) { return SignXml(c, L"<doc/>"); },
         [] { return std::wstring(L"You must select valid certificate before signing!"); }, true, nullptr},
        {"not well-formed", select(Rsa2048Certificate), [](IDispatch* c) { return SignXml(c, L"<doc><open></doc>"); },
         [] { return std::wstring(L"Error parsing XML document!"); }, true, nullptr},
        {"empty text", select(Rsa2048Certificate), [](IDispatch* c) { return SignXml(c, L""); },
         [] { return std::wstring(L"Error parsing XML document!"); }, true, nullptr},
        {"missing key container", select(UnusableKeyCertificate), [](IDispatch* c) { return SignXml(c, L"<doc/>"); },
         [] { return KeyMessage(UnusableKeyCertificate()); }, true, nullptr},
        {"provider refuses the key", select(RefusedKeyCertificate), [](IDispatch* c) { return SignXml(c, L"<doc/>"); },
         [] { return KeyMessage(RefusedKeyCertificate()); }, true, nullptr},
        {"lone surrogate", select(Rsa2048Certificate), [](IDispatch* c) { return SignXml(c, L"<doc>\xD800</doc>"); },
         [] { return std::wstring(L"Error parsing XML document!"); }, true, nullptr},
        {"relative namespace URI", select(Rsa2048Certificate),
         [](IDispatch* c) { return SignXml(c, L"<a:r xmlns:a=\"urn:a\"><b:x xmlns:b=\"../rel\">t</b:x></a:r>"); },
         [] {
             // The message quotes the offending URI. Only the inner declaration is relative; urn:a
             // on the root is absolute and must not be the one named.
             return std::wstring(
                 L"The document declares a relative namespace URI ('../rel'), which Canonical XML cannot sign.");
         },
         true, nullptr},
        {"DSA certificate", select(DsaCertificate), [](IDispatch* c) { return SignXml(c, L"<doc/>"); },
         [] {
             return std::wstring(
                 L"Certificate's key is not an RSA key. Only RSA and elliptic-curve (P-256, P-384, P-521) "
                 L"certificates can sign.");
         },
         true, nullptr},
        {"certificate linked to another key", select(MismatchedKeyCertificate),
         [](IDispatch* c) { return SignXml(c, L"<doc/>"); },
         [] { return std::wstring(L"Certificate's private key does not match its public key."); }, true, nullptr},
        {"provider without SHA-256",
         [](IDispatch* c) {
             ASSERT_TRUE(SelectCertificate(c, Sha1OnlyProviderCertificate()));
             // A new control starts with rsa-sha1, so the method has to be changed for the signing
             // to need SHA-256 at all.
             ASSERT_EQ(PutProperty(c, L"SignatureMethod", *StringValue(L"rsa-sha256").get()), S_OK);
         },
         [](IDispatch* c) { return SignXml(c, L"<doc/>"); }, [] { return HashMessage(CALG_SHA_256, L"SHA-256"); },
         true, nullptr},
        {"unknown signature method", nothing,
         [](IDispatch* c) {
             // A property write yields only an HRESULT. The result stays empty, and by that the
             // test knows to skip the check for VARIANT_FALSE.
             DispatchCall call;
             call.hr = PutProperty(c, L"SignatureMethod", *StringValue(L"rsa-md5").get());
             return call;
         },
         [] { return std::wstring(kUnknownMethod); }, true, nullptr},
        {"unknown thumbprint", nothing, byThumbprint(L"00112233445566778899AABBCCDDEEFF00112233"),
         [] { return std::wstring(L"No certificate in the 'Personal' store has this thumbprint."); }, false, nullptr},
        {"empty thumbprint", nothing, byThumbprint(L""),
         [] { return std::wstring(L"No certificate in the 'Personal' store has this thumbprint."); }, false, nullptr},
        {"dialog cancelled", nothing, [](IDispatch* c) { return CallMethod(c, L"SelectCertificate"); },
         [] { return std::wstring(L"No certificate was chosen."); }, false, CancelCertificateDialog()},
    };
}

class ControlUnattended : public SigningControlTest {};

TEST_F(ControlUnattended, EveryFailureGivesItsTextInLastErrorAndABoxOnlyWhenShown)
{
    for (const Failure& failure : Failures()) {
        for (const bool show : {true, false}) {
            SCOPED_TRACE(testing::Message() << failure.name << (show ? ", boxes on" : ", boxes off"));
            // A new control for each pass, so that neither a selected certificate nor an old
            // LastError carries over, and the default of ShowErrors is checked every time.
            const ComPtr<IDispatch> control = m_module.CreateControl();
            ASSERT_TRUE(control);
            EXPECT_EQ(V_BOOL(GetProperty(control.get(), L"ShowErrors").result.get()), VARIANT_TRUE);
            SetShowErrors(control.get(), show);
            EXPECT_EQ(V_BOOL(GetProperty(control.get(), L"ShowErrors").result.get()),
                      show ? VARIANT_TRUE : VARIANT_FALSE);
            failure.prepare(control.get());
            // Taken before the failing call, so that any probing of the platform is over when the
            // watcher starts.
            const std::wstring expected = failure.text();

            BoxWatcher boxes(failure.dialogs);
            const DispatchCall call = failure.fail(control.get());
            ASSERT_EQ(call.hr, S_OK);
            if (V_VT(call.result.get()) != VT_EMPTY) {
                ASSERT_EQ(V_VT(call.result.get()), VT_BOOL);
                EXPECT_EQ(V_BOOL(call.result.get()), VARIANT_FALSE);
            }
            EXPECT_EQ(LastError(control.get()), expected);
            const auto shown = boxes.Boxes();
            if (show && failure.boxed) {
                ASSERT_EQ(shown.size(), 1u) << Describe(shown);
                EXPECT_EQ(shown[0].text, expected);
                EXPECT_EQ(shown[0].icon, static_cast<UINT>(MB_ICONERROR));
                EXPECT_EQ(shown[0].title, L"QuillforgePennaLiteAX");
            } else {
                EXPECT_TRUE(shown.empty()) << Describe(shown);
            }
            // Expected in both passes: ShowErrors off silences error boxes, but the certificate
            // dialog still opens and has to be answered.
            EXPECT_EQ(boxes.HandledDialogs(), failure.dialogs ? 1 : 0);
        }
    }
}

TEST_F(ControlUnattended, LastErrorIsEmptyAfterEachSuccessAndWritesChangeNothing)
{
    // Open for the whole test, so the check at the end covers every failure on the way.
    BoxWatcher boxes;
    SetShowErrors(m_control.get(), false);
    EXPECT_EQ(LastError(m_control.get()), L"");

    EXPECT_FALSE(IsTrue(SignXml(m_control.get(), L"<doc/>")));
    ASSERT_NE(LastError(m_control.get()), L"");
    // The write reports success and has no effect, so a script that assigns to LastError gets no
    // exception and cannot hide the failure.
    ASSERT_EQ(PutProperty(m_control.get(), L"LastError", *StringValue(L"abc").get()), S_OK);
    EXPECT_EQ(LastError(m_control.get()), L"You must select valid certificate before signing!");

    EXPECT_TRUE(SelectCertificate(m_control.get(), Rsa2048Certificate()));
    EXPECT_EQ(LastError(m_control.get()), L"");
    // The unclosed element puts a new failure in place, so that the signing after it has something
    // to clear.
    EXPECT_FALSE(IsTrue(SignXml(m_control.get(), L"<doc>")));
    EXPECT_TRUE(IsTrue(SignXml(m_control.get(), L"<doc/>")));
    EXPECT_EQ(LastError(m_control.get()), L"");

    // A hash name alone is not a short name; the rsa- or ecdsa- part is required. The accepted
    // write that follows must clear the message.
    ASSERT_EQ(PutProperty(m_control.get(), L"SignatureMethod", *StringValue(L"sha256").get()), S_OK);
    EXPECT_EQ(LastError(m_control.get()), kUnknownMethod);
    ASSERT_EQ(PutProperty(m_control.get(), L"SignatureMethod", *StringValue(L"rsa-sha256").get()), S_OK);
    EXPECT_EQ(LastError(m_control.get()), L"");
    EXPECT_TRUE(boxes.Boxes().empty()) << Describe(boxes.Boxes());
}

// Test and AboutBox cannot fail: after either, an earlier failure is gone.
TEST_F(ControlUnattended, MethodsThatCannotFailClearAnEarlierFailure)
{
    // Kept outside the table because the rows hold bare VARIANT pointers. A temporary written
    // inside the initializer would be destroyed before the loop used it.
    const UniqueVariant text = StringValue(L"hello");
    const struct {
        const wchar_t* method;
        std::vector<const VARIANT*> arguments;
        VARTYPE result;
    } cases[] = {
        {L"Test", {text.get()}, VT_BOOL},
        {L"AboutBox", {}, VT_EMPTY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.method, c.method + wcslen(c.method)));
        BoxWatcher boxes;
        SetShowErrors(m_control.get(), false);
        // Repeated in each pass, since the method called in the pass before has cleared the
        // failure. No certificate is ever selected in this test, so signing fails the same way
        // each time.
        EXPECT_FALSE(IsTrue(SignXml(m_control.get(), L"<doc/>")));
        ASSERT_EQ(LastError(m_control.get()), L"You must select valid certificate before signing!");

        const DispatchCall call = CallMethod(m_control.get(), c.method, c.arguments);
        ASSERT_EQ(call.hr, S_OK);
        ASSERT_EQ(V_VT(call.result.get()), c.result);
        if (c.result == VT_BOOL) {
            EXPECT_EQ(V_BOOL(call.result.get()), VARIANT_TRUE);
        }
        EXPECT_EQ(LastError(m_control.get()), L"");
        // ShowErrors is off, yet one box is expected: it is what Test and AboutBox themselves
        // show, not an error box, and the setting must not suppress it.
        EXPECT_EQ(boxes.Boxes().size(), 1u) << Describe(boxes.Boxes());
    }
}

// Written by short name (in any letter case) or URI (exactly), read as the
// URI; anything else keeps the method that was there.
TEST_F(ControlUnattended, SignatureMethodTakesItsNamesAndKeepsItsValueOnAnUnknownOne)
{
    // The order matters, because a refused row must read what the row before it left: the empty
    // string and the rsa-sha384 URI both keep rsa-sha512, and the leading space and the upper-case
    // URI both keep rsa-sha256. Each accepted row changes the value, so a write that was silently
    // ignored would show up too.
    const struct {
        const wchar_t* written;
        const wchar_t* read;
    } cases[] = {
        {L"rsa-sha256", L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"},
        {L"RSA-SHA512", L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512"},
        {L"Rsa-Sha1", kRsaSha1},
        {L"rsa-sha512", L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512"},
        {L"", L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512"},
        {L"rsa-sha1", kRsaSha1},
        {L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512", L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512"},
        {L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha384", L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512"},
        {L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256", L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"},
        {L" rsa-sha1", L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"},
        {L"HTTP://WWW.W3.ORG/2000/09/XMLDSIG#RSA-SHA1", L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"},
        {L"http://www.w3.org/2000/09/xmldsig#rsa-sha1", kRsaSha1},
    };
    // No watcher runs in this test, so a box raised by a refused row would have nobody to close
    // it.
    SetShowErrors(m_control.get(), false);
    EXPECT_EQ(TextOf(*GetProperty(m_control.get(), L"SignatureMethod").result.get()), kRsaSha1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "written: " << testing::PrintToString(std::wstring(c.written)));
        ASSERT_EQ(PutProperty(m_control.get(), L"SignatureMethod", *StringValue(c.written).get()), S_OK);
        EXPECT_EQ(TextOf(*GetProperty(m_control.get(), L"SignatureMethod").result.get()), c.read);
    }
}

}  // namespace
