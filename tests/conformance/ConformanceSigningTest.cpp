// Every corpus document signed through the control with each key size and
// each signature method, and in each shape that applies to it (RSA 2048,
// RSA-SHA1); the texts that it hands out are written for the independent
// verifiers on the Linux side. Files are named
// <document>.<certificate><method><shape>.<kind>.xml, the method "" for
// RSA-SHA1 (the default, which the control is not told), "-sha256" or
// "-sha512", the shape "" for the default one or "+name". XAdES signatures are
// named <document>.<certificate>.<form>.<kind>.xml, the form being
// xades-<bes|epes>-v<1|2>[-keyinfo]-<sha1|sha256|sha512>.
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

    // The shape members written as given (nullptr: left as they are).
    void SetShape(const wchar_t* referenceUri, const wchar_t* location, const wchar_t* canonicalization,
                  const wchar_t* keyInfo)
    {
        const std::pair<const wchar_t*, const wchar_t*> members[] = {{L"ReferenceUri", referenceUri},
                                                                     {L"SignatureLocation", location},
                                                                     {L"Canonicalization", canonicalization},
                                                                     {L"KeyInfoContent", keyInfo}};
        for (const auto& [name, value] : members)
            if (value) {
                EXPECT_EQ(PutProperty(m_control.get(), name, *StringValue(value).get()), S_OK);
                EXPECT_EQ(TextOf(*GetProperty(m_control.get(), L"LastError").result.get()), L"");
            }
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

// A document says what it is signed as, in a comment before its root:
// <!-- signed as: ReferenceUri="#id" SignatureLocation="/path" -->
std::wstring SignedAs(const std::wstring& text, const std::wstring& setting)
{
    const size_t comment = text.find(L"<!-- signed as:");
    if (comment == std::wstring::npos)
        return L"";
    const size_t at = text.find(L" " + setting + L"=\"", comment);
    if (at == std::wstring::npos || at > text.find(L"-->", comment))
        return L"";
    const size_t start = at + setting.size() + 3;
    return text.substr(start, text.find(L'"', start) - start);
}

// The other shapes: each applies to the documents that name what it needs.
struct Shape {
    const wchar_t* suffix;
    bool byId;        // the document's ReferenceUri
    bool atLocation;  // the document's SignatureLocation
    const wchar_t* canonicalization;
    const wchar_t* keyInfo;  // nullptr: the default
};

const Shape kShapes[] = {
    {L"+exc", false, false, L"exc-c14n", nullptr},
    {L"+c14n11", false, false, L"c14n11", nullptr},
    // NF-e's: by Id, enveloped then C14N 1.0, the certificate alone.
    {L"+id", true, false, L"c14n", L"X509Certificate"},
    {L"+id-exc", true, false, L"exc-c14n", nullptr},
    {L"+id-c14n11", true, false, L"c14n11", nullptr},
    {L"+location", false, true, L"c14n", nullptr},
    {L"+location-exc", false, true, L"exc-c14n", nullptr},
    // SignedInfo below the location's ancestors: C14N 1.1 joins their xml:base.
    {L"+location-c14n11", false, true, L"c14n11", nullptr},
    {L"+id-location", true, true, L"c14n", nullptr},
};

// The Signature goes in front of the end tag of the location's element:
// corpus documents keep that element's end tag the last of its name.
std::wstring LocationEndTag(const std::wstring& location)
{
    std::wstring last = location.substr(location.rfind(L'/') + 1);
    last = last.substr(0, last.find(L'['));
    return L"</" + last + L">";
}

TEST_P(SignedThroughTheControl, InEveryShapeThatApplies)
{
    const CorpusFile& document = GetParam();
    const std::wstring text = ReadDocumentText(document.path);
    const std::wstring original = AsUtf8Document(text);
    const std::wstring referenceUri = SignedAs(text, L"ReferenceUri");
    const std::wstring location = SignedAs(text, L"SignatureLocation");

    std::vector<std::pair<Shape, const TestCertificate*>> shapes;
    for (const Shape& shape : kShapes)
        if ((!shape.byId || !referenceUri.empty()) && (!shape.atLocation || !location.empty()))
            shapes.emplace_back(shape, &Rsa2048Certificate());
    // Every KeyInfo item, with the certificate under a CA, for the documents of the new shapes.
    if (!referenceUri.empty() || !location.empty())
        shapes.emplace_back(Shape{L"+keyinfo", false, false, L"c14n",
                                  L"X509Chain X509IssuerSerial X509SubjectName KeyValue"},
                            &ChainedCertificate());

    for (const auto& [shape, certificate] : shapes) {
        const std::wstring variant = certificate->name + shape.suffix;
        SCOPED_TRACE(std::string(variant.begin(), variant.end()));
        SetShape(shape.byId ? referenceUri.c_str() : L"", shape.atLocation ? location.c_str() : L"",
                 shape.canonicalization, shape.keyInfo ? shape.keyInfo : L"KeyValue X509Certificate");
        const HandedOut out = Sign(*certificate, nullptr, text);
        ASSERT_FALSE(out.signature.empty());
        const std::wstring endTag =
            shape.atLocation ? LocationEndTag(location) : original.substr(original.rfind(L"</"));
        const std::wstring parentEnd = endTag.substr(0, endTag.find(L'>') + 1);
        EXPECT_NE(out.signedXml.find(out.signature + parentEnd), std::wstring::npos);

        const size_t insertAt = original.rfind(parentEnd);
        ASSERT_NE(insertAt, std::wstring::npos);
        const std::wstring stem = std::wstring(document.name.begin(), document.name.end()) + L"." + variant + L".";
        Output().Write(stem + L"signed.xml", out.signedXml);
        Output().Write(stem + L"signature-in-document.xml",
                       original.substr(0, insertAt) + out.signature + original.substr(insertAt));
        Output().Write(stem + L"without-keyinfo-in-document.xml",
                       original.substr(0, insertAt) + out.withoutKeyInfo + original.substr(insertAt));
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
    return CorpusTestName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Corpus, SignedThroughTheControl,
                         testing::ValuesIn(ListCorpus({CONFORMANCE_CORPUS_DIR, CONFORMANCE_GENERATED_DIR})),
                         DocumentName);

}  // namespace
