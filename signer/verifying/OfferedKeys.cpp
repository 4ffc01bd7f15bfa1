/*
 * Turns the children of a KeyInfo element into candidate keys for the signature value,
 * certificates first and bare key values after them. Certificates are added to the caller's store
 * while they are read, whether or not their key is used later. An element that gives no key still
 * gives an entry, with a refusal text in place of the key, so the caller can tell a key that was
 * refused from a KeyInfo that offers nothing.
 */
#include "OfferedKeys.h"

#include "Base64Text.h"
#include "DistinguishedName.h"
#include "DocumentCertificates.h"
#include "DsigElements.h"

#include <stdexcept>
#include <string>

XERCES_CPP_NAMESPACE_USE

namespace {

OfferedKey CertificateKey(const DOMElement* x509Certificate, HCERTSTORE store)
{
    OfferedKey offered;
    std::string der;
    // Text that is not base64 leaves the certificate null, and the test further down gives it the
    // same refusal as bytes that are no certificate.
    if (DecodeSpacedBase64(TextOf(x509Certificate), der))
        offered.certificate =
            AddEncodedCertificate(store, reinterpret_cast<const BYTE*>(der.data()), static_cast<DWORD>(der.size()));
    if (offered.certificate) {
        // The report names the signer by this name: one that cannot be
        // written is a certificate that cannot be read.
        const CERT_NAME_BLOB& subject = offered.certificate.get()->pCertInfo->Subject;
        try {
            // The text itself is dropped; what counts is whether the call throws. DescribeSigner
            // makes the same call later with no handler around it.
            DistinguishedNameText(subject.pbData, subject.cbData);
        } catch (const std::invalid_argument&) {
            offered.certificate.reset();
        }
    }
    if (!offered.certificate) {
        offered.key.refusal = L"a certificate in KeyInfo cannot be read";
        return offered;
    }
    offered.key = PublicKeyOfCertificate(offered.certificate.get());
    return offered;
}

OfferedKey KeyValueKey(const DOMElement* keyValue)
{
    OfferedKey offered;
    // Which of two keys signed would be one verifier's guess.
    if (keyValue->getChildElementCount() > 1) {
        offered.key.refusal = L"a KeyValue that holds more than one key";
        return offered;
    }
    // At most one child element is left at this point, so the order of these branches does not
    // decide which key is taken.
    if (const DOMElement* rsa = FirstChildElement(keyValue, kDsigNamespace, u"RSAKeyValue")) {
        offered.key = PublicKeyOfRsaKeyValue(TextOf(FirstChildElement(rsa, kDsigNamespace, u"Modulus")),
                                             TextOf(FirstChildElement(rsa, kDsigNamespace, u"Exponent")));
    } else if (const DOMElement* ec = FirstChildElement(keyValue, kDsig11Namespace, u"ECKeyValue")) {
        offered.key =
            PublicKeyOfEcKeyValue(AttributeText(FirstChildElement(ec, kDsig11Namespace, u"NamedCurve"), u"URI"),
                                  TextOf(FirstChildElement(ec, kDsig11Namespace, u"PublicKey")));
    } else if (FirstChildElement(keyValue, kDsigNamespace, u"DSAKeyValue")) {
        offered.key.refusal = L"a DSA key, which is not accepted";
    } else {
        offered.key.refusal = L"a KeyValue of a kind that is not accepted";
    }
    return offered;
}

}  // namespace

std::vector<OfferedKey> OfferedKeys(const DOMElement* keyInfo, HCERTSTORE store)
{
    std::vector<OfferedKey> keys;
    // Certificates go first because CheckSignatureValue stops at the first key that verifies: when
    // a KeyValue repeats a certificate's key, the certificate wins and the report can name a
    // signer.
    for (const DOMElement* x509Data : ChildElements(keyInfo, kDsigNamespace, u"X509Data")) {
        for (const DOMElement* certificate : ChildElements(x509Data, kDsigNamespace, u"X509Certificate"))
            keys.push_back(CertificateKey(certificate, store));
    }
    for (const DOMElement* keyValue : ChildElements(keyInfo, kDsigNamespace, u"KeyValue"))
        keys.push_back(KeyValueKey(keyValue));
    return keys;
}
