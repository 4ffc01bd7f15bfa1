/*
 * Has the platform build the certificate's chain, then takes the contexts of its first simple
 * chain in order. Each one is duplicated, so the results hold their own references and outlive the
 * chain context, which is released on return.
 */
#include "CertificateChain.h"

#include <stdexcept>
#include <cstdio>

std::vector<UniqueCertContext> CertificateChainWithoutRoot(PCCERT_CONTEXT certificate)
{
    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof(parameters);
    PCCERT_CHAIN_CONTEXT built = nullptr;
    // The certificate's own store is searched too, beside the user's CA and root stores.
    if (!CertGetCertificateChain(HCCE_CURRENT_USER, certificate, nullptr, certificate->hCertStore, &parameters, 0,
                                 nullptr, &built)) {
        const DWORD error = GetLastError();
        char text[80];
        snprintf(text, sizeof(text), "The certificate chain cannot be built. Error code: 0x%lX", error);
        throw std::runtime_error(text);
    }
    const UniqueCertChain chain(built);
    std::vector<UniqueCertContext> certificates;
    if (chain.get()->cChain == 0 || chain.get()->rgpChain[0]->cElement == 0) {
        certificates.emplace_back(CertDuplicateCertificateContext(certificate));
        return certificates;
    }
    const CERT_SIMPLE_CHAIN& simple = *chain.get()->rgpChain[0];
    DWORD count = simple.cElement;
    // The count must exceed 1, so a lone self-signed certificate is kept. A leaf, a CA and a
    // self-signed root give 2; a chain that ends without a self-signed element is kept whole.
    if (count > 1 && (simple.rgpElement[count - 1]->TrustStatus.dwInfoStatus & CERT_TRUST_IS_SELF_SIGNED))
        --count;
    for (DWORD i = 0; i < count; ++i)
        certificates.emplace_back(CertDuplicateCertificateContext(simple.rgpElement[i]->pCertContext));
    return certificates;
}
