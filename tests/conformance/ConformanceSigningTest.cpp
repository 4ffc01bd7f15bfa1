// Every corpus document signed through the control with each key size and
// each signature method; the texts that it hands out are written for the
// independent verifiers on the Linux side. Files are named
// <document>.<certificate><method>.<kind>.xml, the method "" for RSA-SHA1
// (the default, which the control is not told), "-sha256" or "-sha512".
// XAdES signatures are named <document>.<certificate>.<form>.<kind>.xml, the
// form being xades-<bes|epes>-v<1|2>[-keyinfo]-<sha1|sha256|sha512>.
#include "BoxWatcher.h"
#include "ControlModule.h"
#include "CorpusDocument.h"
#include "OutputDirectory.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <utility>
#include <vector>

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

    void Put(const wchar_t* name, const VARIANT& value)
    {
        EXPECT_EQ(PutProperty(m_control.get(), name, value), S_OK) << std::string(name, name + wcslen(name));
    }

    HandedOut Sign(const TestCertificate& certificate, const wchar_t* method, const std::wstring& text)
    {
        BoxWatcher boxes;
        if (method)
            Put(L"SignatureMethod", *StringValue(method).get());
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

// The platform's UTC clock, as SigningTime writes it; texts of this form
// order as the times they name.
std::wstring UtcNow()
{
    SYSTEMTIME now;
    GetSystemTime(&now);
    wchar_t text[32];
    swprintf(text, 32, L"%04u-%02u-%02uT%02u:%02u:%02uZ", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
             now.wSecond);
    return text;
}

// One XAdES form: what the host sets, and the file name's part for it.
struct XadesForm {
    bool epes;
    int version;
    bool signKeyInfo;
    const wchar_t* method;

    std::wstring Name() const
    {
        return std::wstring(L"xades-") + (epes ? L"epes" : L"bes") + L"-v" + std::to_wstring(version) +
               (signKeyInfo ? L"-keyinfo" : L"") + L"-" + (method + 4);
    }
};

std::vector<XadesForm> AllXadesForms()
{
    std::vector<XadesForm> forms;
    for (const bool epes : {false, true})
        for (const int version : {2, 1})
            for (const bool signKeyInfo : {false, true})
                forms.push_back({epes, version, signKeyInfo, L"rsa-sha256"});
    return forms;
}

// Documents signed in every form with every key; the others in one form and
// key each, turn by turn, so that every document shape is signed as XAdES.
bool InEveryXadesForm(const std::string& document)
{
    return document == "no-namespaces" || document == "prefixed-declarations-root-and-descendants";
}

TEST_P(SignedThroughTheControl, AsXades)
{
    const CorpusFile& document = GetParam();
    const std::wstring text = ReadDocumentText(document.path);
    const std::wstring original = AsUtf8Document(text);
    const size_t rootEnd = original.rfind(L"</");
    ASSERT_NE(rootEnd, std::wstring::npos);

    const std::vector<CorpusFile> corpus = ListCorpus({CONFORMANCE_CORPUS_DIR, CONFORMANCE_GENERATED_DIR});
    size_t index = 0;
    while (index < corpus.size() && corpus[index].name != document.name)
        ++index;
    const TestCertificate certificates[] = {Rsa1024Certificate(), Rsa2048Certificate(), Rsa4096Certificate()};
    const wchar_t* methods[] = {L"rsa-sha1", L"rsa-sha256", L"rsa-sha512"};
    std::vector<std::pair<XadesForm, const TestCertificate*>> signings;
    if (InEveryXadesForm(document.name)) {
        for (const XadesForm& form : AllXadesForms())
            for (const TestCertificate& certificate : certificates)
                signings.emplace_back(form, &certificate);
    } else {
        XadesForm form = AllXadesForms()[index % 8];
        form.method = methods[index / 8 % 3];
        signings.emplace_back(form, &certificates[index % 3]);
    }

    for (const auto& [form, certificate] : signings) {
        const std::wstring variant = certificate->name + L"." + form.Name();
        SCOPED_TRACE(std::string(variant.begin(), variant.end()));
        Put(L"SignatureFormat", *StringValue(form.epes ? L"XAdES-EPES" : L"XAdES-BES").get());
        Put(L"SigningCertificateVersion", *IntValue(form.version).get());
        Put(L"SignKeyInfo", *BoolValue(form.signKeyInfo).get());
        Put(L"SignaturePolicyId", *StringValue(L"urn:oid:1.3.6.1.4.1.99999.1.2").get());
        Put(L"SignaturePolicyDescription", *StringValue(L"Pol\u00edtica de firma de prueba").get());
        Put(L"SignaturePolicyDigest", *StringValue(L"OESo4uE2ebzOYaG4YazF22/LXFo4ekhPCZ1reagb+sw=").get());
        Put(L"SignerRole", *StringValue(L"emisor <&> \"firmante\"").get());
        const std::wstring before = UtcNow();
        const HandedOut out = Sign(*certificate, form.method, text);
        const std::wstring after = UtcNow();
        ASSERT_FALSE(out.signature.empty());
        const std::wstring signingTime = TextOf(*GetProperty(m_control.get(), L"SigningTime").result.get());
        EXPECT_LE(before, signingTime);
        EXPECT_LE(signingTime, after);
        EXPECT_NE(out.signature.find(L"<xades:SigningTime>" + signingTime + L"</xades:SigningTime>"),
                  std::wstring::npos);

        const std::wstring stem = std::wstring(document.name.begin(), document.name.end()) + L"." + variant + L".";
        Output().Write(stem + L"signed.xml", out.signedXml);
        Output().Write(stem + L"signature-in-document.xml",
                       original.substr(0, rootEnd) + out.signature + original.substr(rootEnd));
        Output().Write(stem + L"without-keyinfo-in-document.xml",
                       original.substr(0, rootEnd) + out.withoutKeyInfo + original.substr(rootEnd));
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
