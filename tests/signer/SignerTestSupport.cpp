/*
 * Runs the signer under a box watcher and turns its output into forms that tests can compare. A
 * watched call pairs the signer's return value with the boxes that came up during it. For a check
 * of structure, Masked blanks the base64 values and the expected texts are assembled with the same
 * blanks. For a check of content, ElementText and Base64Decode yield bytes to hold against those
 * read from the certificate. WriteSignedOutput stores whatever the getters return at that moment,
 * so it belongs after the signing call.
 */
#include "SignerTestSupport.h"

#include "CryptOwners.h"

#include <gtest/gtest.h>

#include <regex>

Watched WatchedSign(CXmlSigner& signer, const std::wstring& xml)
{
    // The watcher covers just this call. Its constructor throws when the thread already has one,
    // so a test must not hold a BoxWatcher of its own here.
    BoxWatcher watcher;
    // The call has to finish before Boxes is read, which returns a copy of what was recorded up to
    // then.
    const bool result = signer.Sign(xml);
    return {result, watcher.Boxes()};
}

Watched WatchedSelectByThumbprint(CXmlSigner& signer, const std::wstring& thumbprint)
{
    BoxWatcher watcher;
    const bool result = signer.SelectCertificateByThumbprint(thumbprint);
    return {result, watcher.Boxes()};
}

Results ResultsOf(const CXmlSigner& signer)
{
    // The texts are stored as strings of their own, so a snapshot can be compared with a later one
    // after the signer has changed.
    return {signer.GetSignedXml().str(), signer.GetSignature().str(), signer.GetSignatureWithoutKeyInfo().str()};
}

namespace {
// No whitespace stands between the elements, and the comparison is exact to the character.
// SignatureValue is included because both expected forms have it.
const std::wstring kSignedInfo =
    L"<SignedInfo>"
    L"<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
    L"<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
    L"<Reference URI=\"\">"
    L"<Transforms><Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/></Transforms>"
    L"<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
    L"<DigestValue>*</DigestValue>"
    L"</Reference>"
    L"</SignedInfo>"
    L"<SignatureValue>*</SignatureValue>";
const std::wstring kKeyInfo =
    L"<KeyInfo>"
    L"<KeyValue><RSAKeyValue><Modulus>*</Modulus><Exponent>*</Exponent></RSAKeyValue></KeyValue>"
    L"<X509Data><X509Certificate>*</X509Certificate></X509Data>"
    L"</KeyInfo>";

std::wstring StartTag(const std::wstring& copiedDeclarations)
{
    // The declarations follow the first attribute directly, so a non-empty argument must begin
    // with a space: L" xmlns:a=\"urn:a\"" gives two separate attributes.
    return L"<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"" + copiedDeclarations + L">";
}
}  // namespace

std::wstring ExpectedMaskedSignature(const std::wstring& copiedDeclarations)
{
    return StartTag(copiedDeclarations) + kSignedInfo + kKeyInfo + L"</Signature>";
}

std::wstring ExpectedMaskedSignatureWithoutKeyInfo(const std::wstring& copiedDeclarations)
{
    return StartTag(copiedDeclarations) + kSignedInfo + L"</Signature>";
}

std::wstring Masked(const std::wstring& xml)
{
    // The back reference ties the end tag to its start tag. At least one base64 character is
    // required, so an empty value or one broken by whitespace stays unmasked and the comparison
    // with the expected text fails.
    static const std::wregex base64(
        L"<(DigestValue|SignatureValue|Modulus|Exponent|X509Certificate)>[A-Za-z0-9+/=]+</\\1>");
    return std::regex_replace(xml, base64, L"<$1>*</$1>");
}

std::wstring ElementText(const std::wstring& xml, const std::wstring& name)
{
    // Only a start tag without prefix or attributes is found.
    const std::wstring open = L"<" + name + L">";
    const size_t start = xml.find(open);
    if (start == std::wstring::npos)
        return {};
    const size_t end = xml.find(L"</" + name + L">", start);
    // In <a><b>xy</b></a>, the name b gives start 3, end 8 and a tag of 3 characters, so 2
    // characters are taken from position 6: xy.
    return xml.substr(start + open.size(), end - start - open.size());
}

std::vector<BYTE> Base64Decode(const std::wstring& text)
{
    // The first call only asks for the size; the second fills the buffer and reports the bytes
    // written.
    DWORD size = 0;
    CryptStringToBinaryW(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, nullptr, &size, nullptr,
                         nullptr);
    std::vector<BYTE> bytes(size);
    if (!CryptStringToBinaryW(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, bytes.data(), &size,
                              nullptr, nullptr))
        return {};
    bytes.resize(size);
    return bytes;
}

std::vector<BYTE> CertificateDer(const TestCertificate& certificate)
{
    const UniqueCertContext found = FindTestCertificate(certificate);
    if (!found)
        return {};
    // The bytes are copied, so they do not depend on the context that found owns.
    return std::vector<BYTE>(found.get()->pbCertEncoded, found.get()->pbCertEncoded + found.get()->cbCertEncoded);
}

std::vector<BYTE> CertificateModulus(const TestCertificate& certificate)
{
    const UniqueCertContext found = FindTestCertificate(certificate);
    if (!found)
        return {};
    // The key is itself DER encoded, and decoding it to a CSP blob gives the modulus at a fixed
    // offset.
    const CRYPT_BIT_BLOB& key = found.get()->pCertInfo->SubjectPublicKeyInfo.PublicKey;
    DWORD size = 0;
    CryptDecodeObject(X509_ASN_ENCODING, RSA_CSP_PUBLICKEYBLOB, key.pbData, key.cbData, 0, nullptr, &size);
    std::vector<BYTE> blob(size);
    if (!CryptDecodeObject(X509_ASN_ENCODING, RSA_CSP_PUBLICKEYBLOB, key.pbData, key.cbData, 0, blob.data(), &size))
        return {};
    // PUBLICKEYSTRUC, RSAPUBKEY, then the modulus in little-endian order.
    const auto* rsa = reinterpret_cast<const RSAPUBKEY*>(blob.data() + sizeof(PUBLICKEYSTRUC));
    const BYTE* modulus = reinterpret_cast<const BYTE*>(rsa + 1);
    // The reverse iterators run from the last byte to the first, so 01 02 03 becomes 03 02 01. A
    // bitlen of 1024 means 128 bytes.
    return std::vector<BYTE>(std::make_reverse_iterator(modulus + rsa->bitlen / 8),
                             std::make_reverse_iterator(modulus));
}

const OutputDirectory& SignedOutput()
{
    static const OutputDirectory directory(SIGNED_OUTPUT_DIR);
    return directory;
}

namespace {

// The files are UTF-8, so an XML declaration naming another encoding is
// replaced by one naming UTF-8.
std::wstring AsUtf8Document(const std::wstring& xml)
{
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (xml.rfind(L"<?xml ", 0) != 0)
        return xml;
    return L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + xml.substr(xml.find(L"?>") + 2);
}

}  // namespace

void WriteSignedOutput(const CXmlSigner& signer, const std::wstring& caseName, const TestCertificate& certificate,
                       const std::wstring& text, const std::wstring& rootEndTag, WrittenForms forms)
{
    const std::wstring stem = caseName + L"." + certificate.name + L".";
    SignedOutput().Write(stem + L"signed.xml", signer.GetSignedXml().str());
    if (forms == WrittenForms::SignedXmlOnly)
        return;
    const std::wstring original = AsUtf8Document(text);
    // The last occurrence counts, since an inner element may have the root's name: in
    // <r><r></r></r> the position is 10, not 6.
    const size_t end = original.rfind(rootEndTag);
    ASSERT_NE(end, std::wstring::npos);
    std::wstring withSignature = original;
    withSignature.insert(end, signer.GetSignature().str());
    SignedOutput().Write(stem + L"signature-in-document.xml", withSignature);
    // This form starts from the untouched original again, so end is still the right place to
    // insert.
    std::wstring withoutKeyInfo = original;
    withoutKeyInfo.insert(end, signer.GetSignatureWithoutKeyInfo().str());
    SignedOutput().Write(stem + L"without-keyinfo-in-document.xml", withoutKeyInfo);
}

void Select(CXmlSigner& signer, const TestCertificate& certificate)
{
    // A failed ASSERT leaves only this function; the calling test goes on unless it checks for the
    // failure itself.
    const Watched selected = WatchedSelectByThumbprint(signer, certificate.thumbprint);
    ASSERT_TRUE(selected.result) << "certificate " << std::string(certificate.name.begin(), certificate.name.end());
    ASSERT_TRUE(selected.boxes.empty());
}
