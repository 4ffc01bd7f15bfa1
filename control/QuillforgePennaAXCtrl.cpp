#include "QuillforgePennaAXCtrl.h"

#include "Dialog.h"
#include "ErrorBox.h"
#include "ErrorGuard.h"
#include "Identities.h"
#include "SysString.h"
#include "resource.h"

#include <cwchar>
#include <string>
#include <string_view>
#include <utility>

namespace {

// Shared by all controls of the module; loaded on first use.
CTypeLibCache g_typeLib(LIBID_QuillforgePennaAXLib, kTypeLibMajor, kTypeLibMinor);

// The flags add up as 0x20000 + 0x400 + 0x80 + 0x10 + 0x1 = 0x20491. A change to one of them stops
// the build here.
static_assert(CQuillforgePennaAXCtrl::kMiscStatus == 0x20491, "OLEMISC_ flags of an invisible control");

// VARIANT_TRUE is -1, not 1, so a bool converted directly would fail a host's comparison with
// VARIANT_TRUE.
VARIANT_BOOL ToVariantBool(bool value) noexcept
{
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// Gives each read a BSTR of its own. The length is passed along, not found by searching for a NUL.
BSTR CopyOut(const SharedText& text)
{
    return AfxAllocSysString(text.data(), text.length());
}

// The same for the signer's values held as std::wstring.
BSTR CopyOut(const std::wstring& text)
{
    return AfxAllocSysString(text.data(), text.length());
}

// A null BSTR is a valid empty string in Automation and becomes an empty view. The view borrows
// the variant's text, so it holds only as long as the variant does. Its length comes from the
// BSTR, so a NUL inside the text does not cut it short.
std::wstring_view TextOf(const VARIANT& value)
{
    const BSTR text = V_BSTR(&value);
    return text ? std::wstring_view(text, SysStringLen(text)) : std::wstring_view();
}

}  // namespace

CQuillforgePennaAXCtrl::CQuillforgePennaAXCtrl() noexcept
    : COleControl(DIID__DQuillforgePennaAX, DIID__DQuillforgePennaAXEvents, g_typeLib)
{
}

CQuillforgePennaAXCtrl::~CQuillforgePennaAXCtrl() = default;

STDMETHODIMP CQuillforgePennaAXCtrl::GetClassID(CLSID* clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_QuillforgePennaAX;
    return S_OK;
}

void CQuillforgePennaAXCtrl::DoPropExchange(CPropExchange* pPX)
{
    // The minor version is the low word, so 1.0 is stored as 0x00010000. It is exchanged ahead of
    // the base class's properties.
    ExchangeVersion(pPX, MAKELONG(kTypeLibMinor, kTypeLibMajor));
    COleControl::DoPropExchange(pPX);
}

void CQuillforgePennaAXCtrl::OnDraw(HDC, const RECT&, const RECT&)
{
    // Invisible: nothing to paint.
}

DWORD CQuillforgePennaAXCtrl::GetControlFlags()
{
    // Adds to the base class's flags; returning the one flag alone would drop the others.
    return COleControl::GetControlFlags() | windowlessActivate;
}

const CLSID* CQuillforgePennaAXCtrl::GetPropPageIDs(ULONG& count)
{
    // Static, because the caller receives a pointer that must outlive this call. The count has to
    // follow the array's size.
    static const CLSID pages[] = {CLSID_QuillforgePennaAXPropPage};
    count = 1;
    return pages;
}

UINT CQuillforgePennaAXCtrl::GetUserTypeNameID()
{
    return IDS_QUILLFORGEPENNAAX;
}

DWORD CQuillforgePennaAXCtrl::GetMiscStatus()
{
    // The constant that registration writes too, so a running control and its registry entry
    // agree.
    return kMiscStatus;
}

// A method that succeeds leaves no earlier failure in LastError; AboutBox
// and Test cannot fail.
void CQuillforgePennaAXCtrl::AboutBox()
{
    m_signer.Errors().Clear();
    CDialog about(IDD_ABOUTBOX_QUILLFORGEPENNAAX);
    about.DoModal();
}

VARIANT_BOOL CQuillforgePennaAXCtrl::Test(LPCWSTR TestPrm)
{
    m_signer.Errors().Clear();
    AfxMessageBox(TestPrm, MB_OK);
    return VARIANT_TRUE;
}

// Clears LastError before the body runs, so any text found afterwards belongs to this call.
// RunGuarded gets the reporter, the text for an unhandled exception and the body, and its bool
// becomes the method's VARIANT_BOOL.
template <class Body>
bool CQuillforgePennaAXCtrl::Guarded(const wchar_t* unhandledText, Body&& body)
{
    CErrorReporter& errors = m_signer.Errors();
    errors.Clear();
    return RunGuarded(errors, unhandledText, std::forward<Body>(body));
}

VARIANT_BOOL CQuillforgePennaAXCtrl::SelectCertificate()
{
    return ToVariantBool(
        Guarded(L"Unhandeld exception on SelectCertificate", [this] { return m_signer.SelectCertificate(); }));
}

VARIANT_BOOL CQuillforgePennaAXCtrl::SelectCertificateByThumbprint(LPCWSTR Thumbprint)
{
    return ToVariantBool(Guarded(L"Unhandeld exception on SelectCertificateByThumbprint", [this, Thumbprint] {
        // Up to the first NUL, as the host's string reads.
        return m_signer.SelectCertificateByThumbprint(std::wstring(Thumbprint));
    }));
}

VARIANT_BOOL CQuillforgePennaAXCtrl::Sign(LPCWSTR XmlString)
{
    // The host's string is read where it lies, up to its first NUL.
    return ToVariantBool(Guarded(L"Unhandeld exception on Sign",
                                 [this, XmlString] { return m_signer.Sign(std::wstring_view(XmlString)); }));
}

// Each read makes a new copy, so a host that needs a long document twice does better to keep the
// first one.
BSTR CQuillforgePennaAXCtrl::GetSignedXml()
{
    return CopyOut(m_signer.GetSignedXml());
}

BSTR CQuillforgePennaAXCtrl::GetSignature()
{
    return CopyOut(m_signer.GetSignature());
}

BSTR CQuillforgePennaAXCtrl::GetSignatureWithoutKeyInfo()
{
    return CopyOut(m_signer.GetSignatureWithoutKeyInfo());
}

VARIANT_BOOL CQuillforgePennaAXCtrl::GetIsCertificateSelected()
{
    return ToVariantBool(m_signer.IsCertificateSelected());
}

BSTR CQuillforgePennaAXCtrl::GetSignatureMethod()
{
    // The signer returns a plain NUL-terminated pointer here, so the length has to be counted.
    return AfxAllocSysString(m_signer.GetSignatureMethod(), wcslen(m_signer.GetSignatureMethod()));
}

// Not part of the saved state, so the control does not become modified.
void CQuillforgePennaAXCtrl::SetSignatureMethod(const VARIANT& value)
{
    const BSTR text = V_BSTR(&value);
    // The same steps as WriteShape, written out: clear the error, then pass on the text, empty for
    // a null BSTR.
    m_signer.Errors().Clear();
    m_signer.SetSignatureMethod(text ? std::wstring_view(text, SysStringLen(text)) : std::wstring_view());
}

VARIANT_BOOL CQuillforgePennaAXCtrl::GetShowErrors()
{
    return ToVariantBool(m_signer.Errors().ShowsBoxes());
}

// Not part of the saved state either.
void CQuillforgePennaAXCtrl::SetShowErrors(const VARIANT& value)
{
    // Any value but VARIANT_FALSE counts as true, so a host that passes 1 instead of -1 is
    // understood.
    m_signer.Errors().SetShowsBoxes(V_BOOL(&value) != VARIANT_FALSE);
}

BSTR CQuillforgePennaAXCtrl::GetLastErrorText()
{
    return CopyOut(m_signer.Errors().LastError());
}

// Setter is a pointer to a CXmlSigner member function taking the text as a view. Nothing is
// returned, so a host learns of a refused value only from LastError or by reading the property
// back.
template <class Setter>
void CQuillforgePennaAXCtrl::WriteShape(const VARIANT& value, Setter setter)
{
    m_signer.Errors().Clear();
    (m_signer.*setter)(TextOf(value));
}

BSTR CQuillforgePennaAXCtrl::GetReferenceUri()
{
    return CopyOut(m_signer.GetReferenceUri());
}

void CQuillforgePennaAXCtrl::SetReferenceUri(const VARIANT& value)
{
    WriteShape(value, &CXmlSigner::SetReferenceUri);
}

BSTR CQuillforgePennaAXCtrl::GetSignatureLocation()
{
    return CopyOut(m_signer.GetSignatureLocation());
}

void CQuillforgePennaAXCtrl::SetSignatureLocation(const VARIANT& value)
{
    WriteShape(value, &CXmlSigner::SetSignatureLocation);
}

BSTR CQuillforgePennaAXCtrl::GetCanonicalization()
{
    return AfxAllocSysString(m_signer.GetCanonicalization(), wcslen(m_signer.GetCanonicalization()));
}

void CQuillforgePennaAXCtrl::SetCanonicalization(const VARIANT& value)
{
    WriteShape(value, &CXmlSigner::SetCanonicalization);
}

BSTR CQuillforgePennaAXCtrl::GetKeyInfoContent()
{
    return CopyOut(m_signer.GetKeyInfoContent());
}

void CQuillforgePennaAXCtrl::SetKeyInfoContent(const VARIANT& value)
{
    WriteShape(value, &CXmlSigner::SetKeyInfoContent);
}

VARIANT_BOOL CQuillforgePennaAXCtrl::GetKeepKey()
{
    return ToVariantBool(m_signer.GetKeepKey());
}

// Not part of the saved state either; false gives up a kept key at once.
void CQuillforgePennaAXCtrl::SetKeepKey(const VARIANT& value)
{
    // LastError is left as it was, unlike with the text settings.
    m_signer.SetKeepKey(V_BOOL(&value) != VARIANT_FALSE);
}

VARIANT_BOOL CQuillforgePennaAXCtrl::Verify(LPCWSTR XmlString)
{
    return ToVariantBool(Guarded(L"Unhandeld exception on Verify", [this, XmlString] {
        return m_verifier.Verify(std::wstring_view(XmlString), m_signer.SelectedCertificate());
    }));
}

VARIANT_BOOL CQuillforgePennaAXCtrl::GetVerifyTrust()
{
    return ToVariantBool(m_verifier.GetVerifyTrust());
}

// Not part of the saved state: a page that turns trust off does so for itself.
void CQuillforgePennaAXCtrl::SetVerifyTrust(const VARIANT& value)
{
    m_verifier.SetVerifyTrust(V_BOOL(&value) != VARIANT_FALSE);
}

BSTR CQuillforgePennaAXCtrl::GetVerificationReport()
{
    return CopyOut(m_verifier.Report());
}

BSTR CQuillforgePennaAXCtrl::GetSignerThumbprint()
{
    return CopyOut(m_verifier.SignerThumbprint());
}

BSTR CQuillforgePennaAXCtrl::GetSignerSubject()
{
    return CopyOut(m_verifier.SignerSubject());
}

void CQuillforgePennaAXCtrl::SetResultProperty(const VARIANT&)
{
    // The value is dropped, yet the control becomes modified, which the writers of real settings
    // avoid.
    SetModifiedFlag(TRUE);
}

BSTR CQuillforgePennaAXCtrl::GetSignatureFormat()
{
    // The settings hold the format as a value, not as text, so its name is looked up for the host.
    const wchar_t* name = SignatureFormatName(m_signer.GetXadesSettings().format);
    return AfxAllocSysString(name, wcslen(name));
}

void CQuillforgePennaAXCtrl::SetSignatureFormat(const VARIANT& value)
{
    WriteShape(value, &CXmlSigner::SetSignatureFormat);
}

long CQuillforgePennaAXCtrl::GetSigningCertificateVersion()
{
    return m_signer.GetXadesSettings().signingCertificateVersion;
}

void CQuillforgePennaAXCtrl::SetSigningCertificateVersion(const VARIANT& value)
{
    // Written out because WriteShape reads the variant as text, while this property is a number.
    m_signer.Errors().Clear();
    m_signer.SetSigningCertificateVersion(V_I4(&value));
}

BSTR CQuillforgePennaAXCtrl::GetSignaturePolicyId()
{
    return CopyOut(m_signer.GetXadesSettings().policyId);
}

void CQuillforgePennaAXCtrl::SetSignaturePolicyId(const VARIANT& value)
{
    WriteShape(value, &CXmlSigner::SetSignaturePolicyId);
}

BSTR CQuillforgePennaAXCtrl::GetSignaturePolicyDescription()
{
    return CopyOut(m_signer.GetXadesSettings().policyDescription);
}

void CQuillforgePennaAXCtrl::SetSignaturePolicyDescription(const VARIANT& value)
{
    WriteShape(value, &CXmlSigner::SetSignaturePolicyDescription);
}

BSTR CQuillforgePennaAXCtrl::GetSignaturePolicyDigest()
{
    return CopyOut(m_signer.GetXadesSettings().policyDigest);
}

void CQuillforgePennaAXCtrl::SetSignaturePolicyDigest(const VARIANT& value)
{
    WriteShape(value, &CXmlSigner::SetSignaturePolicyDigest);
}

BSTR CQuillforgePennaAXCtrl::GetSignaturePolicyDigestMethod()
{
    // Held as a pointer to NUL-terminated text, unlike the policy's other values, so CopyOut does
    // not fit.
    const wchar_t* method = m_signer.GetXadesSettings().policyDigestMethod;
    return AfxAllocSysString(method, wcslen(method));
}

void CQuillforgePennaAXCtrl::SetSignaturePolicyDigestMethod(const VARIANT& value)
{
    WriteShape(value, &CXmlSigner::SetSignaturePolicyDigestMethod);
}

BSTR CQuillforgePennaAXCtrl::GetSignerRole()
{
    return CopyOut(m_signer.GetXadesSettings().signerRole);
}

void CQuillforgePennaAXCtrl::SetSignerRole(const VARIANT& value)
{
    WriteShape(value, &CXmlSigner::SetSignerRole);
}

VARIANT_BOOL CQuillforgePennaAXCtrl::GetSignKeyInfo()
{
    return ToVariantBool(m_signer.GetXadesSettings().signKeyInfo);
}

void CQuillforgePennaAXCtrl::SetSignKeyInfo(const VARIANT& value)
{
    // Like the other boolean settings, this does not clear LastError.
    m_signer.SetSignKeyInfo(V_BOOL(&value) != VARIANT_FALSE);
}

BSTR CQuillforgePennaAXCtrl::GetSigningTime()
{
    // Reads the signer's stored value; the host's own writes never reach it, as they go to
    // SetResultProperty.
    return CopyOut(m_signer.GetSigningTime());
}
