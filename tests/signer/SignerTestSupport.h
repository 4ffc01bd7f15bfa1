#pragma once
#include "BoxWatcher.h"
#include "CryptOwners.h"
#include "OutputDirectory.h"
#include "TestCertificateStore.h"
#include "XmlSigner.h"

#include <string>
#include <vector>

// What one watched call did: its result and the boxes it showed.
struct Watched {
    bool result;
    std::vector<ShownBox> boxes;
};

Watched WatchedSign(CXmlSigner& signer, const std::wstring& xml);
Watched WatchedSelectByThumbprint(CXmlSigner& signer, const std::wstring& thumbprint);

// The three results of the signer at one moment.
struct Results {
    std::wstring signedXml;
    std::wstring signature;
    std::wstring withoutKeyInfo;
    bool operator==(const Results& other) const
    {
        return signedXml == other.signedXml && signature == other.signature && withoutKeyInfo == other.withoutKeyInfo;
    }
};
Results ResultsOf(const CXmlSigner& signer);

// The signature that the signer makes, its base64 values replaced by "*",
// with the namespace declarations that it copied from the root.
std::wstring ExpectedMaskedSignature(const std::wstring& copiedDeclarations = L"");
std::wstring ExpectedMaskedSignatureWithoutKeyInfo(const std::wstring& copiedDeclarations = L"");
// The text with the content of every base64 element replaced by "*".
std::wstring Masked(const std::wstring& xml);

// Content of the first element of that name, or nothing when there is none.
std::wstring ElementText(const std::wstring& xml, const std::wstring& name);
std::vector<BYTE> Base64Decode(const std::wstring& text);

// The certificate's DER encoding and its RSA modulus (big-endian).
std::vector<BYTE> CertificateDer(const TestCertificate& certificate);
std::vector<BYTE> CertificateModulus(const TestCertificate& certificate);

// The directory that the Linux-side check reads; files are named
// <case>.<certificate>.<kind>.xml.
const OutputDirectory& SignedOutput();
// Writes what the signer holds: the signed document, and the two signature
// texts put back into the original document just before its root end tag.
enum class WrittenForms { All, SignedXmlOnly };
void WriteSignedOutput(const CXmlSigner& signer, const std::wstring& caseName, const TestCertificate& certificate,
                       const std::wstring& original, const std::wstring& rootEndTag,
                       WrittenForms forms = WrittenForms::All);

// Selects the certificate by thumbprint and expects success without a box.
void Select(CXmlSigner& signer, const TestCertificate& certificate);
