#include "XmlSigner.h"

#include "BytesToHex.h"
#include "ErrorBox.h"

#include <prsht.h>
#include <cryptuiapi.h>

#include <algorithm>

namespace {

// Outcomes that show no box; the host reads them from LastError.
constexpr wchar_t kDialogCancelled[] = L"No certificate was chosen.";
constexpr wchar_t kStoreEmpty[] = L"The 'Personal' store holds no certificate.";
constexpr wchar_t kThumbprintNotFound[] = L"No certificate in the 'Personal' store has this thumbprint.";

// Drops what certificate viewers put into a copied thumbprint, none of which
// could be a hexadecimal digit: white space (the no-break spaces among it),
// the invisible direction and zero-width marks (Windows' dialog puts U+200E
// in front), the byte-order mark and colons between the bytes. Upper-cases
// ASCII letters; every other character stays and keeps it from matching.
std::wstring NormaliseThumbprint(std::wstring thumbprint)
{
    const auto filler = [](wchar_t c) {
        return c == L' ' || c == L':' || (c >= L'\t' && c <= L'\r') || c == L'\u0085' || c == L'\u00A0' ||
               c == L'\u061C' || c == L'\u1680' || (c >= L'\u2000' && c <= L'\u200F') || c == L'\u2028' ||
               c == L'\u2029' || (c >= L'\u202A' && c <= L'\u202F') || c == L'\u205F' || c == L'\u2060' ||
               (c >= L'\u2066' && c <= L'\u2069') || c == L'\u3000' || c == L'\uFEFF';
    };
    thumbprint.erase(std::remove_if(thumbprint.begin(), thumbprint.end(), filler), thumbprint.end());
    for (wchar_t& c : thumbprint)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    return thumbprint;
}

}  // namespace

bool CXmlSigner::ReleaseAndOpenStore()
{
    m_signingKey = HeldSigningKey();
    m_pCertContext.reset();
    m_hCertStore.reset();
    m_hCryptProv.reset();

    HCRYPTPROV provider = 0;
    if (CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, 0)) {
        m_hCryptProv.reset(provider);
    } else if (GetLastError() == static_cast<DWORD>(NTE_BAD_KEYSET)) {
        // Another control or process may make the container between the two
        // calls; then it is there to open.
        if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_NEWKEYSET) &&
            !(GetLastError() == static_cast<DWORD>(NTE_EXISTS) &&
              CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, 0))) {
            const DWORD error = GetLastError();
            m_errors.Report(WithErrorCode(L"Error acquiring RSA Crypto Service Provider. Error code: ", error));
            return false;
        }
        m_hCryptProv.reset(provider);
    }
    // Any other first failure goes on without a provider.

    m_hCertStore.reset(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"MY"));
    if (!m_hCertStore) {
        m_errors.Report(WithErrorCode(L"Error opening 'Personal' store. Error code: ", GetLastError()));
        return false;
    }
    return true;
}

bool CXmlSigner::SelectCertificate()
{
    if (!ReleaseAndOpenStore())
        return false;
    m_pCertContext.reset(CryptUIDlgSelectCertificateFromStore(m_hCertStore.get(), nullptr, nullptr, nullptr,
                                                              CRYPTUI_SELECT_LOCATION_COLUMN, 0, nullptr));
    if (!m_pCertContext) {
        m_errors.Note(kDialogCancelled);
        return false;
    }
    return true;
}

bool CXmlSigner::SelectCertificateByThumbprint(std::wstring thumbprint)
{
    const std::wstring wanted = NormaliseThumbprint(std::move(thumbprint));
    if (!ReleaseAndOpenStore())
        return false;

    // The store was opened afresh and nothing is held: this is its first certificate.
    if (!m_pCertContext.MoveToNextIn(m_hCertStore.get())) {
        m_errors.Note(kStoreEmpty);
        return false;
    }
    do {
        DWORD size = 0;
        CertGetCertificateContextProperty(m_pCertContext.get(), CERT_HASH_PROP_ID, nullptr, &size);
        if (size == 0) {
            m_errors.Report(
                WithErrorCode(L"CertGetCertificateContextProperty 1 failed. Error code: ", GetLastError()));
            return false;
        }
        UniqueHeapBlock buffer(HeapAlloc(GetProcessHeap(), 0, size));
        if (!buffer) {
            m_errors.Report(L"HeapAlloc failed");
            return false;
        }
        if (!CertGetCertificateContextProperty(m_pCertContext.get(), CERT_HASH_PROP_ID, buffer.get(), &size)) {
            m_errors.Report(
                WithErrorCode(L"CertGetCertificateContextProperty 2 failed. Error code: ", GetLastError()));
            return false;
        }
        if (BytesToHex(static_cast<const BYTE*>(buffer.get()), size) == wanted)
            return true;
    } while (m_pCertContext.MoveToNextIn(m_hCertStore.get()));
    m_errors.Note(kThumbprintNotFound);
    return false;
}
