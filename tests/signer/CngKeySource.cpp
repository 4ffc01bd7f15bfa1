/*
 * Makes an acquisition step that counts each call, then either reports a missing key or imports a
 * fresh handle, which the signer owns or the source keeps.
 */
#include "CngKeySource.h"

#include "CngTestKeys.h"

#include <utility>

KeyAcquisition AcquiringFrom(CngKeySource& source)
{
    return [&source](PCCERT_CONTEXT certificate, DWORD& error) {
        ++source.acquisitions;
        if (source.removed) {
            error = static_cast<DWORD>(NTE_BAD_KEYSET);
            return SigningKeyHandle();
        }
        UniqueNCryptHandle key = ImportCngKey(source.keyBlobFile);
        if (source.callerFrees)
            return SigningKeyHandle(key.release(), CERT_NCRYPT_KEY_SPEC, true, certificate);
        SigningKeyHandle lentKey(key.get(), CERT_NCRYPT_KEY_SPEC, false, certificate);
        // Moving the owner leaves the raw handle in lentKey valid.
        source.lent.push_back(std::move(key));
        return lentKey;
    };
}
