// Every corpus document signed with elliptic-curve keys in CNG key storage,
// for the ECDSA columns of the conformance matrix. The control cannot reach a
// CNG key under Wine (crypt32 never links a certificate to one), so the
// signer is handed the certificate and the key at the step after acquisition;
// the program runs with the test's stand-in key storage provider, and the
// P-384 certificate that it makes is in "MY" while it runs. It writes
// what conformance_signing writes, <document>.<certificate><method>.<kind>.xml,
// and each certificate beside the texts as <certificate>.cert.pem.
#include "BoxWatcher.h"
#include "CorpusDocument.h"
#include "EcTestKeys.h"
#include "OutputDirectory.h"
#include "TestCertificates.h"
#include "XmlSigner.h"

#include <bcrypt.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

const OutputDirectory& Output()
{
    static const OutputDirectory directory(CONFORMANCE_OUTPUT_DIR);
    return directory;
}

struct Column {
    std::wstring certificateName;
    const wchar_t* method;
    const wchar_t* fileSuffix;
    UniqueNCryptHandle key;
    UniqueCertContext certificate;
    std::wstring thumbprint;
    std::shared_ptr<CertificateInStore> inStore;  // for a certificate made here
};

// P-256 as openssl made it, kept under a name; P-384 made here (Wine's bcrypt
// imports no P-384 key), with its certificate.
std::vector<Column>& Columns()
{
    static std::vector<Column> columns = [] {
        std::vector<Column> made;
        made.push_back({L"ecdsa256", L"ecdsa-sha256", L"-ecdsa-sha256",
                        ImportAndOpenNamedKey(L"ecdsa256.key.eccblob", L"Quillforge conformance key ecdsa256"),
                        CertificateFromFile(L"ecdsa256.cert.der"), EcdsaCertificate().thumbprint, nullptr});
        UniqueNCryptHandle p384 = MakeKey(BCRYPT_ECDSA_P384_ALGORITHM);
        UniqueCertContext certificate = SelfSignedEcCertificate(
            p384.get(), szOID_ECC_CURVE_P384, L"CN=Quillforge Conformance ECDSA P-384, O=Quillforge Tests");
        auto inStore = std::make_shared<CertificateInStore>(certificate.get());
        const std::wstring thumbprint = inStore->Thumbprint();
        made.push_back({L"ecdsa384", L"ecdsa-sha384", L"-ecdsa-sha384", std::move(p384), std::move(certificate),
                        thumbprint, std::move(inStore)});
        for (const Column& column : made)
            Output().Write(column.certificateName + L".cert.pem", CertificatePem(column.certificate.get()));
        return made;
    }();
    return columns;
}

class SignedWithEcKeys : public testing::TestWithParam<CorpusFile> {};

TEST_P(SignedWithEcKeys, WithEachCurveAndItsMethod)
{
    const CorpusFile& document = GetParam();
    const std::wstring text = ReadDocumentText(document.path);
    const std::wstring original = AsUtf8Document(text);
    // Corpus documents keep their epilogues free of "</": the last one starts the root's end tag.
    const size_t rootEnd = original.rfind(L"</");
    ASSERT_NE(rootEnd, std::wstring::npos);

    for (const Column& column : Columns()) {
        const std::wstring variant = column.certificateName + column.fileSuffix;
        SCOPED_TRACE(std::string(variant.begin(), variant.end()));
        ASSERT_TRUE(column.certificate);
        CXmlSigner signer;
        ASSERT_TRUE(signer.SetSignatureMethod(column.method));
        BoxWatcher boxes;
        ASSERT_TRUE(signer.SelectCertificateByThumbprint(column.thumbprint));
        // In place of acquisition, which under Wine reaches no CNG key: the column's key, lent.
        const NCRYPT_KEY_HANDLE key = column.key.get();
        signer.SetKeyAcquisition([key](PCCERT_CONTEXT certificate, DWORD&) {
            return SigningKeyHandle(key, CERT_NCRYPT_KEY_SPEC, false, certificate);
        });
        ASSERT_TRUE(signer.Sign(text));
        for (const ShownBox& box : boxes.Boxes())
            ADD_FAILURE() << "box: " << std::string(box.text.begin(), box.text.end());

        const std::wstring stem = std::wstring(document.name.begin(), document.name.end()) + L"." + variant + L".";
        Output().Write(stem + L"signed.xml", signer.GetSignedXml().str());
        Output().Write(stem + L"signature-in-document.xml",
                       original.substr(0, rootEnd) + signer.GetSignature().str() + original.substr(rootEnd));
        Output().Write(stem + L"without-keyinfo-in-document.xml", original.substr(0, rootEnd) +
                                                                      signer.GetSignatureWithoutKeyInfo().str() +
                                                                      original.substr(rootEnd));
    }
}

std::string DocumentName(const testing::TestParamInfo<CorpusFile>& info)
{
    return CorpusTestName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Corpus, SignedWithEcKeys,
                         testing::ValuesIn(ListCorpus({CONFORMANCE_CORPUS_DIR, CONFORMANCE_GENERATED_DIR})),
                         DocumentName);

}  // namespace
