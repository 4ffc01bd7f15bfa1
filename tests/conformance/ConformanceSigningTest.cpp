// Every corpus document signed through the control with each key size and
// each signature method; the texts that it hands out are written for the
// independent verifiers on the Linux side. Files are named
// <document>.<certificate><method>.<kind>.xml, the method "" for RSA-SHA1
// (the default, which the control is not told), "-sha256" or "-sha512".
#include "BoxWatcher.h"
#include "ControlModule.h"
#include "CorpusDocument.h"
#include "OutputDirectory.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

namespace {

const OutputDirectory& Output()
{
    static const OutputDirectory directory(CONFORMANCE_OUTPUT_DIR);
    return directory;
}

struct HandedOut {
    std::wstring signedXml;
    std::wstring signature;
    std::wstring withoutKeyInfo;
};

class SignedThroughTheControl : public testing::TestWithParam<CorpusFile> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_module.Loaded()) << GetLastError();
        m_control = m_module.CreateControl();
        ASSERT_TRUE(m_control);
    }

    HandedOut Sign(const TestCertificate& certificate, const wchar_t* method, const std::wstring& text)
    {
        BoxWatcher boxes;
        if (method) {
            EXPECT_EQ(PutProperty(m_control.get(), L"SignatureMethod", *StringValue(method).get()), S_OK);
        }
        const DispatchCall selected = CallMethod(m_control.get(), L"SelectCertificateByThumbprint",
                                                 {StringValue(certificate.thumbprint.c_str()).get()});
        EXPECT_EQ(V_BOOL(selected.result.get()), VARIANT_TRUE);
        const DispatchCall signed_ = CallMethod(m_control.get(), L"Sign", {StringValue(text.c_str()).get()});
        EXPECT_EQ(signed_.hr, S_OK);
        EXPECT_EQ(V_BOOL(signed_.result.get()), VARIANT_TRUE);
        for (const ShownBox& box : boxes.Boxes())
            ADD_FAILURE() << "box: " << std::string(box.text.begin(), box.text.end());
        return {TextOf(*GetProperty(m_control.get(), L"SignedXml").result.get()),
                TextOf(*GetProperty(m_control.get(), L"Signature").result.get()),
                TextOf(*GetProperty(m_control.get(), L"SignatureWithoutKeyInfo").result.get())};
    }

    OleSession m_ole;
    ControlModule m_module;
    ComPtr<IDispatch> m_control;
};

struct Method {
    const wchar_t* name;  // nullptr: the default
    const wchar_t* fileSuffix;
};

const Method kMethods[] = {{nullptr, L""}, {L"rsa-sha256", L"-sha256"}, {L"rsa-sha512", L"-sha512"}};

TEST_P(SignedThroughTheControl, WithEveryKeySizeAndMethod)
{
    const CorpusFile& document = GetParam();
    const std::wstring text = ReadDocumentText(document.path);
    const std::wstring original = AsUtf8Document(text);
    // Corpus documents keep their epilogues free of "</": the last one starts the root's end tag.
    const size_t rootEnd = original.rfind(L"</");
    ASSERT_NE(rootEnd, std::wstring::npos);
    const std::wstring rootEndTag = original.substr(rootEnd, original.find(L'>', rootEnd) + 1 - rootEnd);

    for (const Method& method : kMethods) {
        for (const TestCertificate& certificate : {Rsa1024Certificate(), Rsa2048Certificate(), Rsa4096Certificate()}) {
            const std::wstring variant = certificate.name + method.fileSuffix;
            SCOPED_TRACE(std::string(variant.begin(), variant.end()));
            const HandedOut out = Sign(certificate, method.name, text);
            ASSERT_FALSE(out.signature.empty());
            // SignedXml is the root alone, the Signature its last child.
            ASSERT_GE(out.signedXml.size(), out.signature.size() + rootEndTag.size());
            EXPECT_EQ(out.signedXml.substr(out.signedXml.size() - rootEndTag.size() - out.signature.size()),
                      out.signature + rootEndTag);
            EXPECT_EQ(out.signedXml[0], L'<');
            EXPECT_NE(out.signedXml[1], L'?');
            EXPECT_NE(out.signedXml[1], L'!');

            const std::wstring stem = std::wstring(document.name.begin(), document.name.end()) + L"." + variant + L".";
            Output().Write(stem + L"signed.xml", out.signedXml);
            Output().Write(stem + L"signature-in-document.xml",
                           original.substr(0, rootEnd) + out.signature + original.substr(rootEnd));
            Output().Write(stem + L"without-keyinfo-in-document.xml",
                           original.substr(0, rootEnd) + out.withoutKeyInfo + original.substr(rootEnd));
        }
    }
}

std::string DocumentName(const testing::TestParamInfo<CorpusFile>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, SignedThroughTheControl,
                         testing::ValuesIn(ListCorpus({CONFORMANCE_CORPUS_DIR, CONFORMANCE_GENERATED_DIR})),
                         DocumentName);

}  // namespace
