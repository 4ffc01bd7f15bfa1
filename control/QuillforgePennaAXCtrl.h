#pragma once
#include "ObjectFactory.h"
#include "OleControl.h"
#include "XmlSigner.h"
#include "XmlVerifier.h"

// The control that a web page or automation host creates: invisible at run
// time, it selects a certificate and signs XML through its signer, and checks
// signed XML through its verifier. Failures
// inside its methods are shown to the user (unless the host set ShowErrors
// to FALSE), kept in LastError, and end in VARIANT_FALSE.
class CQuillforgePennaAXCtrl final : public COleControl {
public:
    class CQuillforgePennaAXCtrlFactory final : public COleObjectFactory {
    public:
        CQuillforgePennaAXCtrlFactory() noexcept;
        BOOL UpdateRegistry(BOOL bRegister) override;
    };

    // Also what registration writes as the class's MiscStatus.
    static constexpr DWORD kMiscStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INVISIBLEATRUNTIME | OLEMISC_INSIDEOUT |
                                         OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;

    CQuillforgePennaAXCtrl() noexcept;
    ~CQuillforgePennaAXCtrl() override;

    // IPersist
    STDMETHODIMP GetClassID(CLSID* clsid) override;

protected:
    const DispatchEntry* GetDispatchMap() const override;
    void DoPropExchange(CPropExchange* pPX) override;
    void OnDraw(HDC dc, const RECT& bounds, const RECT& invalid) override;
    DWORD GetControlFlags() override;
    const CLSID* GetPropPageIDs(ULONG& count) override;
    UINT GetUserTypeNameID() override;
    DWORD GetMiscStatus() override;
    using COleControl::GetMiscStatus;

private:
    // Automation members.
    void AboutBox();
    VARIANT_BOOL Test(LPCWSTR TestPrm);
    VARIANT_BOOL SelectCertificate();
    VARIANT_BOOL SelectCertificateByThumbprint(LPCWSTR Thumbprint);
    VARIANT_BOOL Sign(LPCWSTR XmlString);
    BSTR GetSignedXml();
    BSTR GetSignature();
    BSTR GetSignatureWithoutKeyInfo();
    VARIANT_BOOL GetIsCertificateSelected();
    BSTR GetSignatureMethod();
    void SetSignatureMethod(const VARIANT& value);
    VARIANT_BOOL GetShowErrors();
    void SetShowErrors(const VARIANT& value);
    BSTR GetLastErrorText();
    BSTR GetReferenceUri();
    void SetReferenceUri(const VARIANT& value);
    BSTR GetSignatureLocation();
    void SetSignatureLocation(const VARIANT& value);
    BSTR GetCanonicalization();
    void SetCanonicalization(const VARIANT& value);
    BSTR GetKeyInfoContent();
    void SetKeyInfoContent(const VARIANT& value);
    BSTR GetSignatureFormat();
    void SetSignatureFormat(const VARIANT& value);
    long GetSigningCertificateVersion();
    void SetSigningCertificateVersion(const VARIANT& value);
    BSTR GetSignaturePolicyId();
    void SetSignaturePolicyId(const VARIANT& value);
    BSTR GetSignaturePolicyDescription();
    void SetSignaturePolicyDescription(const VARIANT& value);
    BSTR GetSignaturePolicyDigest();
    void SetSignaturePolicyDigest(const VARIANT& value);
    BSTR GetSignaturePolicyDigestMethod();
    void SetSignaturePolicyDigestMethod(const VARIANT& value);
    BSTR GetSignerRole();
    void SetSignerRole(const VARIANT& value);
    VARIANT_BOOL GetSignKeyInfo();
    void SetSignKeyInfo(const VARIANT& value);
    BSTR GetSigningTime();
    VARIANT_BOOL GetKeepKey();
    void SetKeepKey(const VARIANT& value);
    VARIANT_BOOL Verify(LPCWSTR XmlString);
    VARIANT_BOOL GetVerifyTrust();
    void SetVerifyTrust(const VARIANT& value);
    BSTR GetVerificationReport();
    BSTR GetSignerThumbprint();
    BSTR GetSignerSubject();
    // The one writer of the properties that are results (the signed texts,
    // IsCertificateSelected, LastError): a written value is ignored.
    void SetResultProperty(const VARIANT& value);

    // A write of a shape property: LastError cleared, then the signer takes
    // the text or reports why not. Not part of the saved state, so the
    // control does not become modified.
    template <class Setter>
    void WriteShape(const VARIANT& value, Setter setter);

    // A method's body under the error guard, with LastError cleared first.
    template <class Body>
    bool Guarded(const wchar_t* unhandledText, Body&& body);

    CXmlSigner m_signer;
    // Reports where the signer does: one LastError for the control.
    CXmlVerifier m_verifier{m_signer.Errors()};
};
