/*
 * Selects a certificate, signs text and reads the results by calling the control's methods and
 * properties by name. The results describe the latest signing, so they are read after SignText.
 */
#include "ControlSigning.h"

#include "ControlModule.h"

namespace {

bool AnsweredTrue(const DispatchCall& call)
{
    // The type is checked before V_BOOL reads the union. Success codes other than S_OK, such as
    // S_FALSE, count as a refusal.
    return call.hr == S_OK && V_VT(call.result.get()) == VT_BOOL && V_BOOL(call.result.get()) == VARIANT_TRUE;
}

}  // namespace

SignResults ResultsOf(IDispatch* control)
{
    return {TextOf(*GetProperty(control, L"SignedXml").result.get()),
            TextOf(*GetProperty(control, L"Signature").result.get()),
            TextOf(*GetProperty(control, L"SignatureWithoutKeyInfo").result.get())};
}

bool SelectCertificate(IDispatch* control, const TestCertificate& certificate)
{
    // The temporary string lives until the end of the full expression, so its pointer stays valid
    // during the call.
    return AnsweredTrue(
        CallMethod(control, L"SelectCertificateByThumbprint", {StringValue(certificate.thumbprint.c_str()).get()}));
}

bool SignText(IDispatch* control, const wchar_t* xml)
{
    return AnsweredTrue(CallMethod(control, L"Sign", {StringValue(xml).get()}));
}
