// What the control signs through IDispatch, written for xmlsec1 to verify on
// the Linux side (control_output_verification): the signed document and both
// signatures put back into the document, for three key sizes.
#include "BoxWatcher.h"
#include "ControlModule.h"
#include "ControlSigning.h"
#include "OutputDirectory.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// <case>.<certificate>.<kind>.xml, as verify-signed-output.sh reads the names.
constexpr wchar_t kCase[] = L"ThroughControl";
constexpr wchar_t kDocument[] = L"<order id=\"7\"><line city=\"Z\u00FCrich\">pen</line><line>ink</line></order>";
constexpr wchar_t kRootEndTag[] = L"</order>";

std::wstring WithInsertedSignature(const std::wstring& signature)
{
    std::wstring document = kDocument;
    return document.insert(document.rfind(kRootEndTag), signature);
}

TEST(ControlSignedOutput, SignsWhatXmlsecVerifies)
{
    OleSession ole;
    ControlModule module;
    ASSERT_TRUE(module.Loaded());
    InstallTestCertificates();
    const OutputDirectory output(CONTROL_SIGNED_OUTPUT_DIR);
    for (const TestCertificate& certificate : {Rsa1024Certificate(), Rsa2048Certificate(), Rsa4096Certificate()}) {
        SCOPED_TRACE(std::string(certificate.name.begin(), certificate.name.end()));
        ComPtr<IDispatch> control = module.CreateControl();
        BoxWatcher boxes;
        ASSERT_TRUE(SelectCertificate(control.get(), certificate));
        ASSERT_TRUE(SignText(control.get(), kDocument));
        EXPECT_TRUE(boxes.Boxes().empty());
        const SignResults results = ResultsOf(control.get());
        ASSERT_FALSE(results.signedXml.empty());
        const std::wstring stem = std::wstring(kCase) + L"." + certificate.name + L".";
        output.Write(stem + L"signed.xml", results.signedXml);
        output.Write(stem + L"signature-in-document.xml", WithInsertedSignature(results.signature));
        output.Write(stem + L"without-keyinfo-in-document.xml",
                     WithInsertedSignature(results.signatureWithoutKeyInfo));
    }
}

}  // namespace
