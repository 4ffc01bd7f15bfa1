/*
 * Checks one XML signature in stages that hand their findings on through a shared
 * SignatureUnderCheck. The content check fills in the element pointers and the list of references;
 * resolving them sets the node each one covers and registers its Id; loading makes the library's
 * signature object, which both the digest check and the signature value check use. The value check
 * also sets the signer and the store of the document's certificates, which the trust check reads.
 * Where a stage returns text, an empty one means that it passed and any other is the reason it
 * failed.
 */
#include "VerificationSteps.h"

#include "Base64Text.h"
#include "BytesToHex.h"
#include "ChainTrust.h"
#include "CoveredPath.h"
#include "DistinguishedName.h"
#include "DocumentCertificates.h"
#include "DsigElements.h"
#include "ElementIds.h"
#include "OfferedKeys.h"
#include "VerificationAlgorithms.h"
#include "XadesNames.h"
#include "XadesVerification.h"

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xsec/dsig/DSIGReference.hpp>
#include <xsec/dsig/DSIGReferenceList.hpp>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/enc/XSECCryptoException.hpp>
#include <xsec/enc/XSECCryptoKeyRSA.hpp>
#include <xsec/framework/XSECException.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace {

constexpr std::wstring_view kXPointerRoot = L"#xpointer(/)";
constexpr std::wstring_view kXPointerIdStart = L"#xpointer(id('";
constexpr std::wstring_view kXPointerIdEnd = L"'))";

// XMLCh is a 16-bit unit, as wchar_t is on Windows, so the cast keeps the UTF-16 text without
// converting it. A null pointer reads as empty text.
std::wstring Text(const XMLCh* text)
{
    return text ? std::wstring(reinterpret_cast<const wchar_t*>(text)) : std::wstring();
}

std::wstring Quoted(const std::wstring& text)
{
    return L"'" + text + L"'";
}

std::wstring ReferenceName(const CheckedReference& reference)
{
    return L"reference " + Quoted(Text(reference.uri));
}

std::wstring AlgorithmOf(const DOMElement* element)
{
    return AttributeText(element, u"Algorithm");
}

// The Id that a same-document URI names, or empty for the whole document;
// false for a URI that Verify does not follow.
bool SameDocumentId(std::wstring_view uri, std::wstring& id)
{
    id.clear();
    if (uri.empty() || uri == kXPointerRoot)
        return true;
    // The size test leaves at least one character between the two fixed parts, 14 and 3 long.
    // "#xpointer(id('a'))" has 18 characters and becomes "#a"; with nothing between the quotes it
    // has 17, fails here and goes on to IsIdReference as written.
    if (uri.substr(0, kXPointerIdStart.size()) == kXPointerIdStart && uri.size() > kXPointerIdStart.size() + 3 &&
        uri.substr(uri.size() - kXPointerIdEnd.size()) == kXPointerIdEnd) {
        id = L"#" + std::wstring(uri.substr(kXPointerIdStart.size(),
                                            uri.size() - kXPointerIdStart.size() - kXPointerIdEnd.size()));
    } else {
        id = std::wstring(uri);
    }
    // Both spellings meet the same rule with their "#" still in front; it is dropped afterwards,
    // so the caller gets the bare Id.
    if (!IsIdReference(id))
        return false;
    id.erase(0, 1);
    return true;
}

// The first test that fails gives the reason. Nothing is looked up or digested here, so a
// well-formed Id that no element carries passes until ResolveReferences.
std::wstring CheckReferenceContent(const DOMElement* reference)
{
    // A missing URI and an empty one are different cases: the empty one selects the whole
    // document. DOM's getAttribute gives empty text for both, so only hasAttribute tells them
    // apart.
    if (!reference->hasAttribute(u"URI"))
        return L"a reference has no URI, so it names nothing in the document";
    const std::wstring uri = AttributeText(reference, u"URI");
    std::wstring id;
    if (!SameDocumentId(uri, id)) {
        // SameDocumentId accepts an empty URI, so none arrives here; the test for it keeps front()
        // from being called on empty text.
        return uri.empty() || uri.front() != L'#'
                   ? L"reference " + Quoted(uri) + L" points outside the document"
                   : L"reference " + Quoted(uri) + L" is neither an Id nor an accepted XPointer";
    }
    const std::vector<DOMElement*> transforms =
        ChildElements(FirstChildElement(reference, kDsigNamespace, u"Transforms"), kDsigNamespace, u"Transform");
    if (transforms.size() > kMostTransforms)
        return L"reference " + Quoted(uri) + L" has more than " + std::to_wstring(kMostTransforms) + L" transforms";
    for (const DOMElement* transform : transforms) {
        if (!AcceptedTransform(AlgorithmOf(transform)))
            return L"the transform " + Quoted(AlgorithmOf(transform)) + L" is refused";
    }
    const DOMElement* digestMethod = FirstChildElement(reference, kDsigNamespace, u"DigestMethod");
    if (!AcceptedDigestMethod(AlgorithmOf(digestMethod)))
        return L"the digest method " + Quoted(AlgorithmOf(digestMethod)) + L" is refused";
    const DOMElement* digestValue = FirstChildElement(reference, kDsigNamespace, u"DigestValue");
    if (!digestValue)
        return L"reference " + Quoted(uri) + L" has no DigestValue";
    std::string digest;
    // The value is decoded only to see that it holds something. The comparison with the real
    // digest is left to checkHash in CheckReferenceDigests.
    if (!DecodeSpacedBase64(TextOf(digestValue), digest) || digest.empty())
        return L"reference " + Quoted(uri) + L"'s DigestValue is not base64";
    return {};
}

std::wstring LibraryMessage(const XSECException& failure)
{
    return Text(failure.getMsg());
}

std::wstring LibraryMessage(const XSECCryptoException& failure)
{
    const char* message = failure.getMsg();
    // Each char becomes one wide character, with no code page conversion.
    return message ? std::wstring(message, message + strlen(message)) : std::wstring();
}

std::wstring Thumbprint(PCCERT_CONTEXT certificate)
{
    // A SHA-1 digest has 20 bytes. When the property cannot be read the thumbprint column stays
    // empty and the check goes on.
    BYTE hash[20];
    DWORD size = sizeof(hash);
    if (!CertGetCertificateContextProperty(certificate, CERT_SHA1_HASH_PROP_ID, hash, &size))
        return {};
    return BytesToHex(hash, size);
}

void DescribeSigner(SignatureOutcome& outcome, PCCERT_CONTEXT certificate)
{
    const CERT_NAME_BLOB& subject = certificate->pCertInfo->Subject;
    outcome.subject = DistinguishedNameText(subject.pbData, subject.cbData);
    outcome.thumbprint = Thumbprint(certificate);
}

// The library owns the key it verifies with; a key that does not verify is
// replaced by the next one.
bool KeyVerifies(DSIGSignature& signature, const XSECCryptoKey& key)
{
    // The library gets a clone because it takes ownership, while the candidate's own key must stay
    // alive: SignatureValueFailure may still read it after every attempt has failed.
    signature.setSigningKey(key.clone());
    try {
        // This verifies SignatureValue over SignedInfo and leaves the references' digests alone,
        // so a true result says nothing yet about the content they cover.
        return signature.verifySignatureOnly();
    } catch (const XSECException&) {
        // A key of another kind than the method's.
        return false;
    } catch (const XSECCryptoException&) {
        return false;
    }
}

// An RSA signature is as long as the key's modulus: a value of another
// length says more than that it does not verify.
std::wstring SignatureValueFailure(const XSECCryptoKey& key, size_t valueBytes)
{
    if (key.getKeyType() == XSECCryptoKey::KEY_RSA_PUBLIC) {
        // The length is in bytes: a 2048-bit key gives 256, so a value of 255 bytes gets the
        // message about length and one of 256 the general one below.
        const unsigned int keyBytes = static_cast<const XSECCryptoKeyRSA&>(key).getLength();
        if (valueBytes != keyBytes)
            return L"the signature value is " + std::to_wstring(valueBytes) + L" bytes long, not the " +
                   std::to_wstring(keyBytes) + L" of the signer's key";
    }
    return L"the signature value does not verify with the signer's key";
}

}  // namespace

std::wstring CheckSignatureContent(SignatureUnderCheck& check)
{
    // SignedInfo has to be the first child element, and the parts after it are reached from
    // sibling to sibling. A search by name could settle on an element that stands out of its
    // order.
    DOMElement* signedInfo = FirstElementChild(check.element);
    if (!IsElement(signedInfo, kDsigNamespace, u"SignedInfo"))
        return L"the signature has no SignedInfo";
    check.signedInfo = signedInfo;
    const DOMElement* canonicalization = FirstChildElement(signedInfo, kDsigNamespace, u"CanonicalizationMethod");
    if (!AcceptedCanonicalization(AlgorithmOf(canonicalization)))
        return L"the canonicalization method " + Quoted(AlgorithmOf(canonicalization)) + L" is refused";
    const DOMElement* method = FirstChildElement(signedInfo, kDsigNamespace, u"SignatureMethod");
    check.outcome.signatureMethod = AlgorithmOf(method);
    KeyKind kind = KeyKind::Rsa;
    if (!AcceptedSignatureMethod(check.outcome.signatureMethod, kind))
        return L"the signature method " + Quoted(check.outcome.signatureMethod) + L" is refused";

    const std::vector<DOMElement*> references = ChildElements(signedInfo, kDsigNamespace, u"Reference");
    if (references.empty())
        return L"the signature has no reference";
    if (references.size() > kMostReferences)
        return L"the signature has more than " + std::to_wstring(kMostReferences) + L" references";
    // The list is complete only when this step passes. Its order is that of the Reference
    // elements, which CheckReferenceDigests relies on when it pairs entries by index.
    for (const DOMElement* reference : references) {
        std::wstring refused = CheckReferenceContent(reference);
        if (!refused.empty())
            return refused;
        // These are pointers into the DOM, not copies, so they hold only as long as the document
        // lives and the attributes are left unchanged.
        check.references.push_back({reference->getAttribute(u"URI"), reference->getAttribute(u"Type")});
    }

    const DOMElement* signatureValue = signedInfo->getNextElementSibling();
    if (!IsElement(signatureValue, kDsigNamespace, u"SignatureValue"))
        return L"the signature has no SignatureValue";
    std::string value;
    if (!DecodeSpacedBase64(TextOf(signatureValue), value) || value.empty())
        return L"the signature value is not base64";
    check.signatureValueBytes = value.size();
    DOMElement* keyInfo = signatureValue->getNextElementSibling();
    // KeyInfo may be absent; the null pointer then leads CheckSignatureValue to the host's
    // selected certificate.
    check.keyInfo = IsElement(keyInfo, kDsigNamespace, u"KeyInfo") ? keyInfo : nullptr;
    // The library reads a second KeyInfo as it loads, following what it
    // names; and which KeyInfo gives the key would be one verifier's guess.
    for (const DOMElement* next = check.keyInfo ? keyInfo->getNextElementSibling() : keyInfo; next;
         next = next->getNextElementSibling()) {
        if (!IsElement(next, kDsigNamespace, u"Object"))
            return L"the signature has an element " + Quoted(Text(next->getNodeName())) +
                   L" where only one KeyInfo and then Objects may follow its SignatureValue";
    }
    return {};
}

std::wstring ResolveReferences(DOMDocument* document, SignatureUnderCheck& check)
{
    // Every reference gets its column, one that selects nothing an empty path.
    std::wstring failure;
    // The loop goes on after a failure, but only the first one is kept as the reason.
    for (CheckedReference& reference : check.references) {
        std::wstring id;
        // The result can be ignored: CheckSignatureContent has already put each of these URIs
        // through the same function and ended the check where it returned false.
        SameDocumentId(Text(reference.uri), id);
        if (id.empty()) {
            reference.covered = document;
        } else {
            const std::u16string name(id.begin(), id.end());
            const IdLookup found = FindElementsWithId(document, name.c_str());
            // The covered node is the owner of the attribute that was registered, so the element
            // that CheckSignedProperties inspects is the one that carries the Id the library will
            // look up.
            if (found.elements == 1 && RegisterId(document, found.attribute))
                reference.covered = found.attribute->getOwnerElement();
            else if (failure.empty())
                failure = found.elements == 0 ? ReferenceName(reference) + L" points to nothing in the document"
                                              : L"the Id " + Quoted(id) + L" is carried by more than one element";
        }
        // An empty URI is shown as a pair of double quotes, so that the column for the whole
        // document does not begin with a bare equals sign.
        const std::wstring uri = Text(reference.uri).empty() ? L"\"\"" : Text(reference.uri);
        check.outcome.references.push_back(uri + L"=" + (reference.covered ? CoveredPath(reference.covered) : L""));
    }
    return failure;
}

std::wstring LoadSignature(XSECProvider& provider, DOMDocument* document, SignatureUnderCheck& check)
{
    // The provider goes in with the pointer because a signature is released through the provider
    // that made it; the provider therefore has to outlive the check.
    check.signature = UniqueSignature(provider.newSignatureFromDOM(document, check.element), {&provider});
    // Ids are the ones registered above, never an attribute the library guesses by its name.
    check.signature->setIdByAttributeName(false);
    // Keys are read by the key step. The library, reading KeyInfo while it
    // loads, would follow a RetrievalMethod and refuse names that RFC 4514
    // escapes; so KeyInfo is out of its sight while it loads and back in
    // place before anything is digested.
    DOMElement* hidden = check.keyInfo;
    // The next sibling has to be noted before the removal, since a detached node no longer has
    // one. Null means that KeyInfo was the last child, and insertBefore then appends it.
    DOMNode* hiddenNext = hidden ? hidden->getNextSibling() : nullptr;
    std::wstring failure;
    try {
        if (hidden)
            check.element->removeChild(hidden);
        check.signature->load();
    } catch (const XSECException& error) {
        failure = L"the signature cannot be read: " + LibraryMessage(error);
    } catch (const DOMException&) {
        // A Signature inside an entity's text is read-only.
        failure = L"the signature's KeyInfo cannot be set aside";
        // When removeChild throws, KeyInfo is still in its place, so there is nothing to put back.
        hidden = nullptr;
    }
    // KeyInfo also goes back after a load that failed with an XSECException. It returns to its
    // exact position, which matters to any digest that takes in this Signature element.
    if (hidden)
        check.element->insertBefore(hidden, hiddenNext);
    return failure;
}

std::wstring CheckReferenceDigests(SignatureUnderCheck& check)
{
    const DSIGReferenceList* references = check.signature->getReferenceList();
    // The library's list and check.references both follow the order of the Reference elements, so
    // one index means the same reference in both.
    for (XMLSize_t i = 0; i < references->getSize() && i < check.references.size(); ++i) {
        const std::wstring name = ReferenceName(check.references[i]);
        try {
            // False means that a digest was made and differs, while an exception means that none
            // could be made, for example because a transform failed. The two get different
            // reasons.
            if (!references->item(i)->checkHash())
                return name + L" does not match its digest";
        } catch (const XSECException& error) {
            return name + L" cannot be digested: " + LibraryMessage(error);
        } catch (const XSECCryptoException& error) {
            return name + L" cannot be digested: " + LibraryMessage(error);
        }
    }
    return {};
}

std::wstring CheckSignatureValue(SignatureUnderCheck& check, PCCERT_CONTEXT selectedCertificate, bool& carriesNoKey)
{
    carriesNoKey = false;
    // The store is opened before the keys are read because OfferedKeys adds the certificates to
    // it. It stays in the check so that CheckTrust can build chains from it.
    check.documentCertificates = OpenDocumentCertificateStore();
    std::vector<OfferedKey> offered = OfferedKeys(check.keyInfo, check.documentCertificates.get());
    // A refused key counts as offered too, so the host's certificate steps in only when KeyInfo
    // holds no certificate or KeyValue at all, not when the ones it holds fail.
    if (offered.empty()) {
        if (!selectedCertificate) {
            carriesNoKey = true;
            return L"the signature carries no key and no certificate is selected";
        }
        OfferedKey selected;
        // Duplicating adds a reference to the context, so the candidate, and later the signer,
        // owns its own while the caller keeps the one it passed in.
        selected.certificate.reset(CertDuplicateCertificateContext(selectedCertificate));
        selected.key = PublicKeyOfCertificate(selectedCertificate);
        offered.push_back(std::move(selected));
    }

    std::wstring refusal;
    for (OfferedKey& candidate : offered) {
        if (!candidate.key.key) {
            // Only the first refusal is kept, and it is used only when no candidate has a key.
            if (refusal.empty())
                refusal = candidate.key.refusal;
            continue;
        }
        if (KeyVerifies(*check.signature, *candidate.key.key)) {
            // For a bare KeyValue this moves a null certificate, so the steps that read the signer
            // have to test it first.
            check.signer = std::move(candidate.certificate);
            if (check.signer)
                DescribeSigner(check.outcome, check.signer.get());
            return {};
        }
    }
    // No key verified: nobody is named, as the signer's columns and
    // SignerSubject would name someone who did not sign (the host's selected
    // certificate, a certificate that a forger copied into KeyInfo).
    const auto usable =
        std::find_if(offered.begin(), offered.end(), [](const OfferedKey& k) { return static_cast<bool>(k.key.key); });
    // A key that could be tried says more than one that was refused: with a DSA KeyValue followed
    // by an RSA one that does not verify, the reason speaks of the RSA key. With several usable
    // keys, the first is the one described.
    if (usable == offered.end())
        return L"the signer's key is refused: " + refusal;
    return SignatureValueFailure(*usable->key.key, check.signatureValueBytes);
}

std::wstring CheckSignedProperties(SignatureUnderCheck& check)
{
    for (const CheckedReference& reference : check.references) {
        // Type is only what the reference says of itself, so the covered node is tested as well.
        // That test also makes the cast below valid, because a reference with an empty URI covers
        // the document node, which is no element.
        if (!XMLString::equals(reference.type, kSignedPropertiesType) ||
            !IsElement(reference.covered, kXadesNamespace, u"SignedProperties"))
            continue;
        const auto* properties = static_cast<const DOMElement*>(reference.covered);
        const XadesFacts facts = ReadXadesFacts(properties);
        // The facts are stored before the certificate is compared, so the report shows them even
        // when the comparison fails. If several references qualify, the last one read sets these
        // columns.
        check.outcome.signingTime = facts.signingTime;
        check.outcome.policyId = facts.policyId;
        if (check.signer) {
            std::wstring mismatch = CheckSigningCertificate(properties, check.signer.get());
            if (!mismatch.empty())
                return mismatch;
        }
    }
    return {};
}

// The status is written on both outcomes and replaces the default "not checked", so a false result
// still comes with its explanation in the report.
bool CheckTrust(SignatureUnderCheck& check, ChainTrustEvaluator& evaluator)
{
    if (!check.signer) {
        check.outcome.trust = L"no certificate to check";
        return false;
    }
    const ChainTrust trust = evaluator.Evaluate(check.signer.get(), check.documentCertificates.get());
    check.outcome.trust = trust.status;
    return trust.trusted;
}
