// The control's automation members driven by name, as a web page's script does.
#include "BoxWatcher.h"
#include "ControlTest.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>
#include <olectl.h>

namespace {

class ControlDispatch : public ControlTest {
protected:
    // Lends the fixture's pointer without a new reference; callers must not release it.
    IDispatch* Control() const { return m_control.get(); }
};

// Hosts that bind early store these numbers instead of the names, so a member's number has to stay
// as it is once given. The last five rows ask for known members in other spellings of case and
// expect the same numbers.
TEST_F(ControlDispatch, NamesMapToTheirDispidsInAnyCase)
{
    const struct {
        const wchar_t* name;
        DISPID dispid;
    } members[] = {
        {L"AboutBox", DISPID_ABOUTBOX},
        {L"Test", 1},
        {L"SelectCertificate", 2},
        {L"SelectCertificateByThumbprint", 3},
        {L"Sign", 4},
        {L"SignedXml", 5},
        {L"Signature", 6},
        {L"SignatureWithoutKeyInfo", 7},
        {L"IsCertificateSelected", 8},
        {L"SignatureMethod", 9},
        {L"ShowErrors", 10},
        {L"LastError", 11},
        {L"ReferenceUri", 12},
        {L"SignatureLocation", 13},
        {L"Canonicalization", 14},
        {L"KeyInfoContent", 15},
        {L"SignatureFormat", 16},
        {L"SigningCertificateVersion", 17},
        {L"SignaturePolicyId", 18},
        {L"SignaturePolicyDescription", 19},
        {L"SignaturePolicyDigest", 20},
        {L"SignaturePolicyDigestMethod", 21},
        {L"SignerRole", 22},
        {L"SignKeyInfo", 23},
        {L"SigningTime", 24},
        {L"KeepKey", 25},
        {L"Verify", 26},
        {L"VerifyTrust", 27},
        {L"VerificationReport", 28},
        {L"SignerThumbprint", 29},
        {L"SignerSubject", 30},
        {L"signedxml", 5},
        {L"keepkey", 25},
        {L"showerrors", 10},
        {L"SIGN", 4},
        {L"isCertificateselected", 8},
    };
    for (const auto& member : members)
        EXPECT_EQ(IdOf(Control(), member.name), member.dispid) << member.name;

    // Starts at 0 so that the DISPID_UNKNOWN expected below must have been written by the call.
    DISPID dispids[2] = {0, 0};
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(L"Countersign")};
    EXPECT_EQ(Control()->GetIDsOfNames(IID_NULL, unknown, 1, 0, dispids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(dispids[0], DISPID_UNKNOWN);
    // A member with a parameter name that is not known.
    LPOLESTR withParameter[] = {const_cast<LPOLESTR>(L"Sign"), const_cast<LPOLESTR>(L"Nothing")};
    EXPECT_EQ(Control()->GetIDsOfNames(IID_NULL, withParameter, 2, 0, dispids), DISP_E_UNKNOWNNAME);
    // The call fails as a whole, yet each entry is filled on its own: the member is found as 4 and
    // only the parameter is unknown.
    EXPECT_EQ(dispids[0], 4);
    EXPECT_EQ(dispids[1], DISPID_UNKNOWN);
}

// The result properties accept a write, as a page may try one, but drop the value: the put answers
// S_OK and the next read is what it was. One watcher covers the whole test, so neither reads nor
// writes may show a box.
TEST_F(ControlDispatch, NewControlReadsEmptyAndWritesChangeNothing)
{
    BoxWatcher boxes;
    for (const wchar_t* name : {L"SignedXml", L"Signature", L"SignatureWithoutKeyInfo"}) {
        DispatchCall read = GetProperty(Control(), name);
        ASSERT_EQ(read.hr, S_OK) << name;
        ASSERT_EQ(V_VT(read.result.get()), VT_BSTR) << name;
        EXPECT_NE(V_BSTR(read.result.get()), nullptr) << name << " must be an empty string, not a null one";
        EXPECT_EQ(TextOf(*read.result.get()), L"") << name;

        // Success alone would not show that the text was dropped, so the property is read again
        // after the put.
        EXPECT_EQ(PutProperty(Control(), name, *StringValue(L"abc").get()), S_OK) << name;
        EXPECT_EQ(TextOf(*GetProperty(Control(), name).result.get()), L"") << name;
    }
    DispatchCall selected = GetProperty(Control(), L"IsCertificateSelected");
    ASSERT_EQ(selected.hr, S_OK);
    ASSERT_EQ(V_VT(selected.result.get()), VT_BOOL);
    EXPECT_EQ(V_BOOL(selected.result.get()), VARIANT_FALSE);
    EXPECT_EQ(PutProperty(Control(), L"IsCertificateSelected", *BoolValue(true).get()), S_OK);
    EXPECT_EQ(V_BOOL(GetProperty(Control(), L"IsCertificateSelected").result.get()), VARIANT_FALSE);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The settings and LastError of a new control, read by DISPID as a host that
// bound early reads them.
TEST_F(ControlDispatch, NewMembersReadByDispid)
{
    // 9, 10 and 11 are SignatureMethod, ShowErrors and LastError in the table of names above. A
    // new control signs with RSA and SHA-1 unless told otherwise, shows its errors and has none to
    // report.
    DispatchCall method = Invoke(Control(), 9, DISPATCH_PROPERTYGET);
    ASSERT_EQ(method.hr, S_OK);
    ASSERT_EQ(V_VT(method.result.get()), VT_BSTR);
    EXPECT_EQ(TextOf(*method.result.get()), L"http://www.w3.org/2000/09/xmldsig#rsa-sha1");
    DispatchCall showErrors = Invoke(Control(), 10, DISPATCH_PROPERTYGET);
    ASSERT_EQ(showErrors.hr, S_OK);
    ASSERT_EQ(V_VT(showErrors.result.get()), VT_BOOL);
    EXPECT_EQ(V_BOOL(showErrors.result.get()), VARIANT_TRUE);
    DispatchCall lastError = Invoke(Control(), 11, DISPATCH_PROPERTYGET);
    ASSERT_EQ(lastError.hr, S_OK);
    ASSERT_EQ(V_VT(lastError.result.get()), VT_BSTR);
    EXPECT_NE(V_BSTR(lastError.result.get()), nullptr);
    EXPECT_EQ(TextOf(*lastError.result.get()), L"");
    // Methods are not properties: no put.
    EXPECT_EQ(Invoke(Control(), 2, DISPATCH_PROPERTYPUT, {BoolValue(false).get()}).hr, DISP_E_MEMBERNOTFOUND);
}

// The write leaves the Signature text unchanged, but it still counts as a modification of the
// control.
TEST_F(ControlDispatch, WritingAPropertyMarksTheControlModified)
{
    auto persist = ComPtr<IDispatch>::Borrow(Control()).query<IPersistStreamInit>(IID_IPersistStreamInit);
    ASSERT_TRUE(persist);
    ASSERT_EQ(persist->InitNew(), S_OK);
    // S_FALSE means unmodified and S_OK modified. Both are success codes, so the exact value is
    // compared; SUCCEEDED would accept either.
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    ASSERT_EQ(PutProperty(Control(), L"Signature", *StringValue(L"x").get()), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
}

TEST_F(ControlDispatch, TestShowsItsTextInOneWarningBoxAndReturnsTrue)
{
    for (const wchar_t* text : {static_cast<const wchar_t*>(nullptr), L"", L"Hello from the page"}) {
        // A new watcher for each text, so the count of one box belongs to this call alone.
        BoxWatcher boxes;
        DispatchCall call = CallMethod(Control(), L"Test", {StringValue(text).get()});
        ASSERT_EQ(call.hr, S_OK);
        ASSERT_EQ(V_VT(call.result.get()), VT_BOOL);
        EXPECT_EQ(V_BOOL(call.result.get()), VARIANT_TRUE);
        const auto shown = boxes.Boxes();
        ASSERT_EQ(shown.size(), 1u) << Describe(shown);
        // A null string is shown like an empty one.
        EXPECT_EQ(shown[0].text, text ? text : L"");
        EXPECT_EQ(shown[0].title, L"QuillforgePennaLiteAX");
        EXPECT_EQ(shown[0].icon, static_cast<UINT>(MB_ICONWARNING));
    }
}

// A refused signing is no failed call: the HRESULT stays S_OK, and the page learns of the failure
// from the returned VARIANT_FALSE and the box.
TEST_F(ControlDispatch, SignBeforeSelectionShowsOneErrorAndFails)
{
    for (const wchar_t* xml : {L"<a/>", static_cast<const wchar_t*>(nullptr)}) {
        BoxWatcher boxes;
        DispatchCall call = CallMethod(Control(), L"Sign", {StringValue(xml).get()});
        ASSERT_EQ(call.hr, S_OK);
        EXPECT_EQ(V_BOOL(call.result.get()), VARIANT_FALSE);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        // The wording is checked only for the document with text; for a null one it is enough that
        // a single error box appears.
        if (xml) {
            EXPECT_EQ(boxes.Boxes()[0].text, L"You must select valid certificate before signing!");
        }
        EXPECT_EQ(boxes.Boxes()[0].icon, static_cast<UINT>(MB_ICONERROR));
    }
}

// A thumbprint that matches no certificate, an empty one and a null one end alike: S_OK,
// VARIANT_FALSE and no box, unlike Sign without a selection, which shows an error.
TEST_F(ControlDispatch, UnknownThumbprintSelectsNothingSilently)
{
    BoxWatcher boxes;
    for (const wchar_t* thumbprint :
         {L"00112233445566778899AABBCCDDEEFF00112233", L"", static_cast<const wchar_t*>(nullptr)}) {
        DispatchCall call = CallMethod(Control(), L"SelectCertificateByThumbprint", {StringValue(thumbprint).get()});
        ASSERT_EQ(call.hr, S_OK);
        EXPECT_EQ(V_BOOL(call.result.get()), VARIANT_FALSE);
    }
    EXPECT_EQ(V_BOOL(GetProperty(Control(), L"IsCertificateSelected").result.get()), VARIANT_FALSE);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ControlDispatch, MalformedCallsGetTheStandardErrors)
{
    // Watches the whole test: the single box expected near the end also proves that none of the
    // malformed calls before it showed one.
    BoxWatcher boxes;
    UniqueVariant text = StringValue(L"x");
    EXPECT_EQ(CallMethod(Control(), L"Sign").hr, DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(CallMethod(Control(), L"Sign", {text.get(), text.get()}).hr, DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(CallMethod(Control(), L"SelectCertificate", {text.get()}).hr, DISP_E_BADPARAMCOUNT);
    // 5 is SignedXml, which takes no argument on a read. Below, 999 belongs to no member, and 4 is
    // Sign, a method that cannot be put.
    EXPECT_EQ(Invoke(Control(), 5, DISPATCH_PROPERTYGET, {text.get()}).hr, DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Invoke(Control(), 999, DISPATCH_METHOD).hr, DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Invoke(Control(), 4, DISPATCH_PROPERTYPUT, {text.get()}).hr, DISP_E_MEMBERNOTFOUND);

    // An argument that does not convert to a string names its position.
    UniqueVariant dispatch;
    // The control itself serves as the argument: an object turns into text only through a default
    // value, and the call is expected to end in a type mismatch.
    V_VT(dispatch.get()) = VT_DISPATCH;
    V_DISPATCH(dispatch.get()) = m_control.copy();
    DispatchCall mismatch = CallMethod(Control(), L"Test", {dispatch.get()});
    EXPECT_EQ(mismatch.hr, DISP_E_TYPEMISMATCH);
    // The position counts from 0 in the argument array, so the only argument is number 0.
    EXPECT_EQ(mismatch.argumentError, 0u);
    // The control would drop the value anyway, but it still has to convert to the declared Boolean
    // first.
    EXPECT_EQ(PutProperty(Control(), L"IsCertificateSelected", *StringValue(L"abc").get()), DISP_E_TYPEMISMATCH);

    // Numbers convert to the declared string type.
    DispatchCall converted = CallMethod(Control(), L"Test", {IntValue(42).get()});
    EXPECT_EQ(converted.hr, S_OK);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, L"42");

    // The interface id passed to Invoke is reserved and must be IID_NULL; another one is refused
    // before the member is called, even though the argument count would be wrong as well.
    DISPPARAMS none{};
    EXPECT_EQ(Control()->Invoke(4, IID_IDispatch, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
}

// The whole way of a page: select, sign, then read the results. The certificates have to be
// installed before the selection can find one, and the selection has to succeed before Sign can.
TEST_F(ControlDispatch, SelectsByThumbprintSignsAndHandsOutTheThreeTexts)
{
    InstallTestCertificates();
    BoxWatcher boxes;
    const std::wstring thumbprint = Rsa2048Certificate().thumbprint;
    DispatchCall selected =
        CallMethod(Control(), L"SelectCertificateByThumbprint", {StringValue(thumbprint.c_str()).get()});
    ASSERT_EQ(selected.hr, S_OK);
    ASSERT_EQ(V_BOOL(selected.result.get()), VARIANT_TRUE);
    EXPECT_EQ(V_BOOL(GetProperty(Control(), L"IsCertificateSelected").result.get()), VARIANT_TRUE);

    DispatchCall signed_ = CallMethod(Control(), L"Sign", {StringValue(L"<doc><item>1</item></doc>").get()});
    ASSERT_EQ(signed_.hr, S_OK);
    ASSERT_EQ(V_BOOL(signed_.result.get()), VARIANT_TRUE);
    EXPECT_TRUE(boxes.Boxes().empty());

    const std::wstring signedXml = TextOf(*GetProperty(Control(), L"SignedXml").result.get());
    const std::wstring signature = TextOf(*GetProperty(Control(), L"Signature").result.get());
    const std::wstring withoutKeyInfo = TextOf(*GetProperty(Control(), L"SignatureWithoutKeyInfo").result.get());
    // rfind with position 0 looks only at the start, so this says that the text begins with <doc>,
    // with no XML declaration before it.
    EXPECT_EQ(signedXml.rfind(L"<doc>", 0), 0u) << signedXml.substr(0, 80);
    EXPECT_NE(signedXml.find(L"<item>1</item>"), std::wstring::npos);
    EXPECT_NE(signature.find(L"Signature"), std::wstring::npos);
    // Signature is the very text that stands inside SignedXml, character for character, not a
    // second rendering of it.
    EXPECT_NE(signedXml.find(signature), std::wstring::npos);
    EXPECT_NE(signature.find(L"KeyInfo"), std::wstring::npos);
    // The third text lacks the KeyInfo but keeps the signature value, so it is not simply empty.
    EXPECT_EQ(withoutKeyInfo.find(L"KeyInfo"), std::wstring::npos);
    EXPECT_NE(withoutKeyInfo.find(L"SignatureValue"), std::wstring::npos);

    // Writes leave the results as they are.
    ASSERT_EQ(PutProperty(Control(), L"SignedXml", *StringValue(L"abc").get()), S_OK);
    EXPECT_EQ(TextOf(*GetProperty(Control(), L"SignedXml").result.get()), signedXml);
}

// A thumbprint pasted from Windows' certificate dialog, its invisible mark in
// front, reaches the signer through IDispatch as the host wrote it, and selects.
TEST_F(ControlDispatch, ThumbprintPastedFromTheCertificateDialogSelects)
{
    InstallTestCertificates();
    BoxWatcher boxes;
    const std::wstring& thumbprint = Rsa2048Certificate().thumbprint;
    // Builds the dialog's form of the thumbprint: the mark, then pairs of digits with a space
    // between them. "0A1B2C" becomes the mark followed by "0A 1B 2C"; the first pair gets no space
    // because i is 0 there.
    std::wstring pasted = L"\u200E";
    for (size_t i = 0; i < thumbprint.size(); i += 2)
        pasted += (i ? L" " : L"") + thumbprint.substr(i, 2);
    const DispatchCall selected =
        CallMethod(Control(), L"SelectCertificateByThumbprint", {StringValue(pasted.c_str()).get()});
    ASSERT_EQ(selected.hr, S_OK);
    EXPECT_EQ(V_BOOL(selected.result.get()), VARIANT_TRUE);
    // The mark and the spaces must not leave an error behind either, even though the selection
    // succeeded.
    EXPECT_EQ(TextOf(*GetProperty(Control(), L"LastError").result.get()), L"");
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A string argument is read where the caller keeps it, and left there as it
// was: neither freed nor changed, passed directly or by reference.
TEST_F(ControlDispatch, StringArgumentsStayTheCallersOwn)
{
    InstallTestCertificates();
    BoxWatcher boxes;
    const std::wstring thumbprint = Rsa2048Certificate().thumbprint;
    const UniqueVariant thumbprintValue = StringValue(thumbprint.c_str());
    ASSERT_EQ(V_BOOL(CallMethod(Control(), L"SelectCertificateByThumbprint", {thumbprintValue.get()}).result.get()),
              VARIANT_TRUE);

    const wchar_t* document = L"<doc><item>1</item></doc>";
    const UniqueVariant direct = StringValue(document);
    // Keeps the address, so that a string replaced by an equal copy would be noticed as well.
    const BSTR directText = V_BSTR(direct.get());
    UniqueVariant referred = StringValue(document);
    // Points into referred, which therefore has to outlive both calls to Sign.
    const VARIANT byReference = StringReference(referred);

    // The same control signs twice with one selection, first with the string itself and then with
    // the reference to it.
    const VARIANT* const arguments[] = {direct.get(), &byReference};
    for (const VARIANT* argument : arguments) {
        const DispatchCall signed_ = CallMethod(Control(), L"Sign", {argument});
        ASSERT_EQ(signed_.hr, S_OK);
        EXPECT_EQ(V_BOOL(signed_.result.get()), VARIANT_TRUE);
    }
    EXPECT_EQ(V_VT(direct.get()), VT_BSTR);
    EXPECT_EQ(V_BSTR(direct.get()), directText);
    // Had a call freed it, the string allocator's cache would hand that block out again.
    const UniqueBstr probe(SysAllocStringLen(nullptr, SysStringLen(directText)));
    // The probe asks for a string of the same length, because the allocator reuses blocks by size.
    // Only its address matters; its characters are never set.
    EXPECT_NE(probe.get(), directText);
    // Reads by the stored length rather than up to a null character, so a string that was
    // shortened or lengthened in place would differ too.
    EXPECT_EQ(std::wstring(V_BSTR(direct.get()), SysStringLen(V_BSTR(direct.get()))), document);
    EXPECT_EQ(std::wstring(V_BSTR(referred.get()), SysStringLen(V_BSTR(referred.get()))), document);
    EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
