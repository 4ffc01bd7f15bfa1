/*
 * Chooses the certificate that the signer holds, from the current user's "MY" store, through the
 * platform's dialog or by thumbprint. Both ways start with ReleaseAndOpenStore, which drops the
 * earlier certificate, store and provider before it opens new ones. A successful choice stays in
 * m_pCertContext for later use. Failing store, provider and property calls show a message box,
 * while a closed dialog or a thumbprint without a match just returns false.
 */
#include "XmlSigner.h"

#include "BytesToHex.h"
#include "ErrorBox.h"

#include <prsht.h>
#include <cryptuiapi.h>

#include <algorithm>

namespace {

// The error code is an argument so that it is read at the failing call, before building or showing
// the message can change the thread's last error.
void ShowWithLastError(const wchar_t* prefix, DWORD error)
{
    AfxMessageBox(WithErrorCode(prefix, error).c_str(), MB_ICONERROR);
}

// Removes every U+0020 and upper-cases ASCII letters; nothing else changes.
std::wstring NormaliseThumbprint(std::wstring thumbprint)
{
    // std::remove only moves the kept characters forward; erase then cuts off the leftover tail.
    // "ab 1f" ends as "AB1F".
    thumbprint.erase(std::remove(thumbprint.begin(), thumbprint.end(), L' '), thumbprint.end());
    for (wchar_t& c : thumbprint)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    return thumbprint;
}

}  // namespace

bool CXmlSigner::ReleaseAndOpenStore()
{
    // From here on the earlier choice is gone, even if a step below fails.
    m_pCertContext.reset();
    m_hCertStore.reset();
    m_hCryptProv.reset();

    HCRYPTPROV provider = 0;
    // Null names ask for the user's default container and default RSA provider. NTE_BAD_KEYSET
    // says that the container cannot be opened, so the next branch tries to create it.
    if (CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, 0)) {
        m_hCryptProv.reset(provider);
    } else if (GetLastError() == static_cast<DWORD>(NTE_BAD_KEYSET)) {
        // Another control or process may make the container between the two
        // calls; then it is there to open.
        if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_NEWKEYSET) &&
            !(GetLastError() == static_cast<DWORD>(NTE_EXISTS) &&
              CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, 0))) {
            ShowWithLastError(L"Error acquiring RSA Crypto Service Provider. Error code: ", GetLastError());
            return false;
        }
        m_hCryptProv.reset(provider);
    }
    // Any other first failure goes on without a provider.

    m_hCertStore.reset(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"MY"));
    // A failure here leaves the provider held; the next call releases it.
    if (!m_hCertStore) {
        ShowWithLastError(L"Error opening 'Personal' store. Error code: ", GetLastError());
        return false;
    }
    return true;
}

bool CXmlSigner::SelectCertificate()
{
    if (!ReleaseAndOpenStore())
        return false;
    // The dialog returns null when the user cancels, and that becomes the false result.
    m_pCertContext.reset(CryptUIDlgSelectCertificateFromStore(
        m_hCertStore.get(), nullptr, nullptr, nullptr, CRYPTUI_SELECT_LOCATION_COLUMN, 0, nullptr));
    return static_cast<bool>(m_pCertContext);
}

bool CXmlSigner::SelectCertificateByThumbprint(std::wstring thumbprint)
{
    // The comparison below is an exact string match, so the caller's spacing and letter case are
    // evened out first.
    const std::wstring wanted = NormaliseThumbprint(std::move(thumbprint));
    if (!ReleaseAndOpenStore())
        return false;

    m_pCertContext.reset(CertEnumCertificatesInStore(m_hCertStore.get(), nullptr));
    while (m_pCertContext) {
        DWORD size = 0;
        // Without a buffer the call only reports the size. The size stays 0 when the call fails,
        // which is what the test below relies on.
        CertGetCertificateContextProperty(m_pCertContext.get(), CERT_HASH_PROP_ID, nullptr, &size);
        if (size == 0) {
            ShowWithLastError(L"CertGetCertificateContextProperty 1 failed. Error code: ", GetLastError());
            return false;
        }
        UniqueHeapBlock buffer(HeapAlloc(GetProcessHeap(), 0, size));
        if (!buffer) {
            AfxMessageBox(L"HeapAlloc failed", MB_ICONERROR);
            return false;
        }
        if (!CertGetCertificateContextProperty(m_pCertContext.get(), CERT_HASH_PROP_ID, buffer.get(), &size)) {
            ShowWithLastError(L"CertGetCertificateContextProperty 2 failed. Error code: ", GetLastError());
            return false;
        }
        // On a match the loop stops with the certificate still in m_pCertContext, which is how the
        // caller receives it.
        if (BytesToHex(static_cast<const BYTE*>(buffer.get()), size) == wanted)
            return true;
        // Handing the current certificate in frees it.
        m_pCertContext.reset(CertEnumCertificatesInStore(m_hCertStore.get(), m_pCertContext.release()));
    }
    // The enumeration has returned null by now, so m_pCertContext is empty.
    return false;
}
