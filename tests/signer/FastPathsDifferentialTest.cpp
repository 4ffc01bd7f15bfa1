// The reference's canonical document comes from one walk of the DOM inside
// our xml-security-c patches; the serialiser writes native UTF-16 and parsed
// attributes keep their values as strings inside our Xerces patches; the
// libraries' own ways stay behind switches.
// Both must give the same bytes, digest and texts for every document: the
// corpus, the hostile texts that sign, fixtures of the rules and thousands
// of generated documents.
#include "CorpusDocument.h"
#include "DocumentLimits.h"
#include "GeneratedDocuments.h"
#include "LibraryWays.h"
#include "ParsedAsSign.h"
#include "SignatureSteps.h"
#include "SignerTestSupport.h"
#include "WindowsText.h"
#include "XmlTexts.h"
#include "WideTextTarget.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xsec/dsig/DSIGReference.hpp>
#include <xsec/dsig/DSIGReferenceList.hpp>
#include <xsec/framework/XSECException.hpp>
#include <xsec/framework/XSECProvider.hpp>
#include <xsec/utils/XSECBinTXFMInputStream.hpp>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace {

struct Canonical {
    bool parsed = false;
    std::string bytes;        // what the reference digests
    std::string digest;       // the reference's SHA-1 through the provider
    std::wstring serialised;  // the root with the signature, as Sign writes it
};

// The node as Sign writes it: entity references as their text, defaulted
// attributes written out, UTF-16.
std::wstring Serialised(DOMNode* node)
{
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"Core");
    DOMLSSerializer* serializer = implementation->createLSSerializer();
    DOMLSOutput* output = implementation->createLSOutput();
    serializer->getDomConfig()->setParameter(XMLUni::fgDOMEntities, false);
    serializer->getDomConfig()->setParameter(XMLUni::fgDOMWRTDiscardDefaultContent, false);
    std::wstring text;
    WideTextTarget target(text);
    output->setByteStream(&target);
    output->setEncoding(XMLUni::fgUTF16EncodingString);
    const bool written = serializer->write(node, output);
    output->release();
    serializer->release();
    EXPECT_TRUE(written);
    return text;
}

struct ReleaseStream {
    void operator()(XSECBinTXFMInputStream* stream) const { delete stream; }
};

// Read sizes that cross every boundary: pieces of text, of the output buffer.
const XMLSize_t kReadSizes[] = {1, 7, 1000, 4096, 65536, 3};

// The document parsed as Sign parses it, with the signature that Sign makes
// attached to the root, and its reference's canonical bytes and digest.
// A change to the parsed document, made before the signature is attached.
using Alteration = std::function<void(DOMDocument*)>;

Canonical CanonicalForm(const std::wstring& xml, bool ours, size_t firstRead = 0, const Alteration& alter = nullptr)
{
    const LibraryWays setting(ours ? 0u : kAllFastPaths);
    ParsedAsSign parsed(xml);
    Canonical result;
    DOMDocument* document = parsed.Document();
    if (!document)
        return result;
    result.parsed = true;

    if (alter)
        alter(document);
    DOMElement* root = document->getDocumentElement();
    XSECProvider provider;
    const BlankSignature blank =
        CreateSignature(provider, document, DefaultSignatureProfile(), DefaultCanonicalization());
    CopyNamespaceDeclarations(root, blank.element);
    AddReference(*blank.signature, DefaultSignatureProfile(), SignatureShape());
    DSIGReference* reference = blank.signature->getReferenceList()->item(0);
    root->appendChild(blank.element);

    const std::unique_ptr<XSECBinTXFMInputStream, ReleaseStream> stream(reference->makeBinInputStream());
    std::vector<XMLByte> buffer(65536);
    for (size_t read = firstRead;; ++read) {
        const XMLSize_t got = stream->readBytes(buffer.data(), kReadSizes[read % std::size(kReadSizes)]);
        if (got == 0)
            break;
        result.bytes.append(reinterpret_cast<const char*>(buffer.data()), got);
    }

    XMLByte digest[64];
    const unsigned int length = reference->calculateHash(digest, sizeof(digest));
    result.digest.assign(reinterpret_cast<const char*>(digest), length);
    result.serialised = Serialised(root);
    return result;
}

// The rules, each in a document small enough to state its canonical form.
struct RuleCase {
    const char* name;
    std::wstring xml;
    std::wstring canonical;
};

class DocumentWalkRules : public testing::TestWithParam<RuleCase> {};

TEST_P(DocumentWalkRules, GiveTheCanonicalFormBothWays)
{
    const RuleCase& c = GetParam();
    for (const bool ours : {true, false}) {
        SCOPED_TRACE(ours ? "our ways" : "the libraries' own");
        const Canonical form = CanonicalForm(c.xml, ours);
        ASSERT_TRUE(form.parsed);
        EXPECT_EQ(form.bytes, ToUtf8(c.canonical));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, DocumentWalkRules,
    testing::Values(
        RuleCase{"XmlPrefixDeclaredOnTheRoot", L"<r xmlns:xml=\"http://www.w3.org/XML/1998/namespace\">t</r>",
                 L"<r>t</r>"},
        RuleCase{"XmlPrefixDeclaredInside",
                 L"<r><i xmlns:xml=\"http://www.w3.org/XML/1998/namespace\" xml:lang=\"en\"/></r>",
                 L"<r><i xml:lang=\"en\"></i></r>"},
        RuleCase{"EmptyDefaultBelowADefault", L"<r xmlns=\"urn:u\"><i xmlns=\"\"><j xmlns=\"\"/></i></r>",
                 L"<r xmlns=\"urn:u\"><i xmlns=\"\"><j></j></i></r>"},
        RuleCase{"EmptyDefaultWithoutADefault", L"<r><i xmlns=\"\"/></r>", L"<r><i></i></r>"},
        RuleCase{"RedeclarationsOnlyWhereTheyChange",
                 L"<r xmlns:p=\"urn:p\"><p:i xmlns:p=\"urn:p\"><p:j xmlns:p=\"urn:q\"/></p:i></r>",
                 L"<r xmlns:p=\"urn:p\"><p:i><p:j xmlns:p=\"urn:q\"></p:j></p:i></r>"},
        RuleCase{"AttributesByNamespaceThenName",
                 L"<r xmlns:b=\"urn:a\" xmlns:a=\"urn:b\" b:x=\"1\" a:x=\"2\" y=\"3\" xmlns=\"urn:d\"/>",
                 L"<r xmlns=\"urn:d\" xmlns:a=\"urn:b\" xmlns:b=\"urn:a\" y=\"3\" b:x=\"1\" a:x=\"2\"></r>"},
        // By namespace first: "urn:a" before "urn:ab", whatever the local names.
        RuleCase{"NamespaceThatBeginsAnotherFirst", L"<r xmlns:q=\"urn:ab\" xmlns:p=\"urn:a\" q:a=\"2\" p:c=\"1\"/>",
                 L"<r xmlns:p=\"urn:a\" xmlns:q=\"urn:ab\" p:c=\"1\" q:a=\"2\"></r>"},
        RuleCase{"NamespacesOutsideTheBmpAfterTheRest",
                 L"<r xmlns:s=\"urn:\xD83D\xDE00\" xmlns:f=\"urn:\xFFFD\" s:a=\"1\" f:a=\"2\"/>",
                 L"<r xmlns:f=\"urn:\xFFFD\" xmlns:s=\"urn:\xD83D\xDE00\" f:a=\"2\" s:a=\"1\"></r>"},
        RuleCase{"EscapesInTextAndAttributes",
                 L"<r a=\"&#9;&#10;&#13;&quot;&lt;&gt;&amp;'\">&#13;&lt;&gt;&amp;\"'<![CDATA[<&>]]></r>",
                 L"<r a=\"&#x9;&#xA;&#xD;&quot;&lt;>&amp;'\">&#xD;&lt;&gt;&amp;\"'&lt;&amp;&gt;</r>"},
        RuleCase{"InstructionsAroundTheRootOnLinesOfTheirOwn",
                 L"<?a?><!--c--><?b  data ?><r><?i x?><!--c--></r><!--c--><?z?>",
                 L"<?a?>\n<?b data ?>\n<r><?i x?></r>\n<?z?>"},
        RuleCase{"EntitiesAndDefaultsFromTheDtd",
                 L"<!DOCTYPE r [<!ENTITY e \"<b>x&#38;amp;</b>&#13;\"><!ATTLIST r d CDATA \"v&#9;\">]><r>&e;</r>",
                 L"<r d=\"v&#x9;\"><b>x&amp;</b>&#xD;</r>"},
        RuleCase{"CharactersOfEveryLength", L"<r a=\"\x00E9\">\x20AC\xD83D\xDE00</r>",
                 L"<r a=\"\x00E9\">\x20AC\xD83D\xDE00</r>"},
        RuleCase{
            "AnEarlierSignatureStays",
            L"<r><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo/></Signature></r>",
            L"<r><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo></SignedInfo></Signature></r>"}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// UTF-8 cannot hold a lone surrogate, which only a program can put into a
// DOM (the parser refuses one): the walk stops with an exception.
TEST(DocumentWalk, StopsAtAnUnpairedSurrogate)
{
    for (const char16_t* text : {u"a\xD800",
                                 u"\xDC00"
                                 u"b",
                                 u"\xDBFF"}) {
        const Alteration addText = [text](DOMDocument* document) {
            document->getDocumentElement()->appendChild(document->createTextNode(text));
        };
        EXPECT_THROW(CanonicalForm(L"<r/>", true, 0, addText), XSECException);
    }
    const Alteration addAttribute = [](DOMDocument* document) {
        document->getDocumentElement()->setAttribute(u"a", u"\xD800");
    };
    EXPECT_THROW(CanonicalForm(L"<r/>", true, 0, addAttribute), XSECException);
}

// A document's canonical bytes, digest and serialised text, our ways and
// the libraries'.
void ExpectAlike(const std::wstring& xml, const std::string& name, size_t firstRead = 0)
{
    const Canonical ours = CanonicalForm(xml, true, firstRead);
    const Canonical library = CanonicalForm(xml, false);
    ASSERT_TRUE(ours.parsed) << name;
    ASSERT_TRUE(library.parsed) << name;
    EXPECT_FALSE(ours.bytes.empty()) << name;
    EXPECT_EQ(ours.bytes, library.bytes) << name;
    EXPECT_EQ(ours.digest, library.digest) << name;
    EXPECT_FALSE(ours.serialised.empty()) << name;
    EXPECT_TRUE(ours.serialised == library.serialised) << name;
}

TEST(FastPathsDifferential, GeneratedDocumentsCanonicaliseAndSerialiseAsTheLibrariesDo)
{
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        const std::wstring xml = GeneratedDocument(seed);
        ExpectAlike(xml, "seed " + std::to_string(seed) + ": " + ToUtf8(xml), seed);
        if (HasFailure())
            break;  // the first document that differs says enough
    }
}

struct NamedDocument {
    std::string name;
    std::wstring xml;
};

// The rows of the hostile table that sign.
std::vector<NamedDocument> HostileDocumentsThatSign()
{
    const std::wstring entity = L"<!DOCTYPE r [<!ENTITY t \"" + std::wstring(1000, L't') + L"\">]>";
    return {
        {"paired surrogates", L"<r a=\"\xD83D\xDE00\">\xD83D\xDE00</r>"},
        {"entity text in attributes at the bound", entity + L"<r>" + Repeated(L"<p a=\"&t;\"/>", 1000) + L"</r>"},
        {"internal entities within bounds", entity + L"<r a=\"&t;\">" + Repeated(L"<p>&t;</p>", 100) + L"</r>"},
        {"external DTD subset", L"<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/dtd\"><r>&amp;</r>"},
        {"public identifier", L"<!DOCTYPE r PUBLIC \"-//Q//X//EN\" \"http://127.0.0.1:9/p\"><r/>"},
        {"nesting at the limit", Nested(kMaximumNestingDepth)},
        {"10 MB attribute value", L"<r a=\"" + std::wstring(10 * 1024 * 1024, L'v') + L"\"/>"},
        {"1 MB text with markup characters", L"<r>" + Repeated(L"a&amp;b\xD83D\xDE00&#13;", 128 * 1024) + L"</r>"},
        {"100,000 attributes", ManyAttributes(100000)},
        {"100 attributes and DTD defaults, one of them given",
         L"<!DOCTYPE r [<!ATTLIST r a5 CDATA \"d\" z CDATA \"z\">]>" + ManyAttributes(100)},
        {"100,000-character element name", L"<" + std::wstring(100000, L'n') + L"/>"},
    };
}

std::vector<NamedDocument> CorpusDocuments()
{
    std::vector<NamedDocument> documents;
    for (const CorpusFile& file : ListCorpus({CONFORMANCE_CORPUS_DIR, CONFORMANCE_GENERATED_DIR}))
        documents.push_back({file.name, ReadDocumentText(file.path)});
    return documents;
}

TEST(FastPathsDifferential, CorpusAndHostileDocumentsCanonicaliseAndSerialiseAsTheLibrariesDo)
{
    std::vector<NamedDocument> documents = CorpusDocuments();
    ASSERT_FALSE(documents.empty());
    for (NamedDocument& document : HostileDocumentsThatSign())
        documents.push_back(std::move(document));
    for (const NamedDocument& document : documents)
        ExpectAlike(document.xml, document.name);
}

// Sign itself, our ways and the libraries': the three texts, digest and
// signature value included.
TEST(FastPathsDifferential, CorpusAndHostileDocumentsSignAlike)
{
    std::vector<NamedDocument> documents = CorpusDocuments();
    for (NamedDocument& document : HostileDocumentsThatSign())
        documents.push_back(std::move(document));
    CXmlSigner signer;
    Select(signer, Rsa2048Certificate());
    for (const NamedDocument& document : documents) {
        SCOPED_TRACE(document.name);
        Results ours;
        {
            const LibraryWays setting(0);
            const Watched call = WatchedSign(signer, document.xml);
            ASSERT_TRUE(call.result);
            EXPECT_TRUE(call.boxes.empty());
            ours = ResultsOf(signer);
        }
        const LibraryWays setting(kAllFastPaths);
        const Watched call = WatchedSign(signer, document.xml);
        ASSERT_TRUE(call.result);
        EXPECT_TRUE(call.boxes.empty());
        EXPECT_TRUE(ResultsOf(signer) == ours);
        EXPECT_NE(ours.signedXml.find(L"<DigestValue>"), std::wstring::npos);
    }
}

}  // namespace
