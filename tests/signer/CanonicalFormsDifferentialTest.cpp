// The one-walk canonicaliser of our xml-security-c patches also writes an
// element's subtree (a reference to an Id with the enveloped-signature
// transform), exclusive canonical XML and Canonical XML 1.1; the library's
// own canonicaliser stays behind the same switch. Both must give the same
// bytes for every node set and form: fixtures of the rules through a
// reference to an Id, and every element of generated documents as the apex,
// with the signature outside it and inside it.
#include "GeneratedDocuments.h"
#include "LibraryWays.h"
#include "ParsedAsSign.h"
#include "SignatureSteps.h"
#include "SignerTestSupport.h"
#include "WindowsText.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>
#include <xsec/dsig/DSIGReference.hpp>
#include <xsec/dsig/DSIGReferenceList.hpp>
#include <xsec/dsig/DSIGConstants.hpp>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/dsig/DSIGTransformC14n.hpp>
#include <xsec/framework/XSECProvider.hpp>
#include <xsec/framework/XSECEnv.hpp>
#include <xsec/transformers/TXFMChain.hpp>
#include <xsec/transformers/TXFMDocObject.hpp>
#include <xsec/transformers/TXFMEnvelope.hpp>
#include <xsec/utils/XSECBinTXFMInputStream.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace {

enum class Form { C14n10, C14n11, Exclusive, ExclusiveWithPrefixList };

const char* FormName(Form form)
{
    switch (form) {
    case Form::C14n10:
        return "C14N 1.0";
    case Form::C14n11:
        return "C14N 1.1";
    case Form::Exclusive:
        return "exclusive";
    case Form::ExclusiveWithPrefixList:
        return "exclusive with a prefix list";
    }
    return "";
}

const XMLCh* Method(Form form)
{
    switch (form) {
    case Form::C14n10:
        return DSIGConstants::s_unicodeStrURIC14N_NOC;
    case Form::C14n11:
        return DSIGConstants::s_unicodeStrURIC14N11_NOC;
    default:
        return DSIGConstants::s_unicodeStrURIEXC_C14N_NOC;
    }
}

struct ReleaseStream {
    void operator()(XSECBinTXFMInputStream* stream) const { delete stream; }
};

std::string ReadAll(XSECBinTXFMInputStream& stream)
{
    std::string bytes;
    XMLByte buffer[4096];
    // Read sizes that cross the walk's pieces and the library's buffers.
    const XMLSize_t sizes[] = {1, 7, 4096, 3, 1000};
    for (size_t read = 0;; ++read) {
        const XMLSize_t got = stream.readBytes(buffer, sizes[read % std::size(sizes)]);
        if (got == 0)
            return bytes;
        bytes.append(reinterpret_cast<const char*>(buffer), got);
    }
}

// Where the signature goes: the root's last child, or the apex's.
enum class Place { UnderRoot, InsideApex };

// What a reference URI="#v" with the enveloped-signature transform and the
// form digests, the signature placed as asked; empty when v is not found.
std::string ReferenceBytes(const std::wstring& xml, Form form, Place place, bool ours)
{
    const LibraryWays setting(ours ? 0u : kDocumentWalk);
    ParsedAsSign parsed(xml);
    DOMDocument* document = parsed.Document();
    if (!document)
        return {};
    XSECProvider provider;
    const BlankSignature blank =
        CreateSignature(provider, document, DefaultSignatureProfile(), DefaultCanonicalization());
    // The Id attributes by name, as Sign finds them.
    blank.signature->setIdByAttributeName(true);
    DSIGReference* reference = blank.signature->createReference(u"#v", DSIGConstants::s_unicodeStrURISHA1);
    reference->appendEnvelopedSignatureTransform();
    DSIGTransformC14n* transform = reference->appendCanonicalizationTransform(Method(form));
    if (form == Form::ExclusiveWithPrefixList)
        transform->setInclusiveNamespaces(u"p");
    DOMElement* apex = nullptr;
    for (DOMNode* node = document->getDocumentElement(); node && !apex;) {
        if (node->getNodeType() == DOMNode::ELEMENT_NODE &&
            XMLString::equals(static_cast<DOMElement*>(node)->getAttribute(u"Id"), u"v"))
            apex = static_cast<DOMElement*>(node);
        else if (node->getFirstChild())
            node = node->getFirstChild();
        else {
            while (node && !node->getNextSibling())
                node = node->getParentNode();
            if (node)
                node = node->getNextSibling();
        }
    }
    if (!apex)
        return {};
    (place == Place::InsideApex ? static_cast<DOMNode*>(apex) : document->getDocumentElement())
        ->appendChild(blank.element);
    const std::unique_ptr<XSECBinTXFMInputStream, ReleaseStream> stream(reference->makeBinInputStream());
    return ReadAll(*stream);
}

// The rules of each form at a subtree's apex and below it, each in a
// document small enough to state its canonical form; libxml2 gives the same
// (signer_subtree_forms_libxml2 checks the 1.0 and exclusive ones).
struct RuleCase {
    const char* name;
    Form form;
    Place place;
    std::wstring xml;
    std::wstring canonical;
};

class SubtreeRules : public testing::TestWithParam<RuleCase> {};

TEST_P(SubtreeRules, GiveTheCanonicalFormBothWays)
{
    const RuleCase& c = GetParam();
    for (const bool ours : {true, false}) {
        SCOPED_TRACE(ours ? "our ways" : "the library's own");
        EXPECT_EQ(ReferenceBytes(c.xml, c.form, c.place, ours), ToUtf8(c.canonical));
    }
    // For the Linux-side check of the same forms with libxml2.
    const std::wstring stem = L"subtree-rule." + std::wstring(c.name, c.name + strlen(c.name)) + L"." +
                              (c.form == Form::Exclusive ? L"exclusive"
                               : c.form == Form::C14n11  ? L"c14n11"
                                                         : L"c14n");
    SignedOutput().Write(stem + L".xml", c.xml);
    SignedOutput().Write(stem + L".expected", c.canonical);
}

// Namespaces and xml:* attributes above the apex, redeclared inside it.
const wchar_t kNested[] =
    L"<r xmlns=\"urn:d\" xmlns:p=\"urn:p\" xmlns:q=\"urn:q\" xml:lang=\"en\" xml:space=\"preserve\" xml:id=\"r1\">"
    L"<m xmlns:q=\"urn:q2\" xml:lang=\"fr\"><p:e Id=\"v\" q:a=\"1\" b=\"2\"><f xmlns:p=\"urn:p3\"><p:g/></f>"
    L"<!--c--><?pi d?>&amp;</p:e></m></r>";

INSTANTIATE_TEST_SUITE_P(
    Documents, SubtreeRules,
    testing::Values(
        RuleCase{"InclusiveInheritsNamespacesAndXmlAttributes", Form::C14n10, Place::UnderRoot, kNested,
                 L"<p:e xmlns=\"urn:d\" xmlns:p=\"urn:p\" xmlns:q=\"urn:q2\" Id=\"v\" b=\"2\" xml:id=\"r1\" "
                 L"xml:lang=\"fr\" xml:space=\"preserve\" q:a=\"1\"><f xmlns:p=\"urn:p3\"><p:g></p:g></f>"
                 L"<?pi d?>&amp;</p:e>"},
        RuleCase{"C14n11InheritsAllButXmlId", Form::C14n11, Place::UnderRoot, kNested,
                 L"<p:e xmlns=\"urn:d\" xmlns:p=\"urn:p\" xmlns:q=\"urn:q2\" Id=\"v\" b=\"2\" xml:lang=\"fr\" "
                 L"xml:space=\"preserve\" q:a=\"1\"><f xmlns:p=\"urn:p3\"><p:g></p:g></f>"
                 L"<?pi d?>&amp;</p:e>"},
        RuleCase{"ExclusiveRendersWhatIsUtilised", Form::Exclusive, Place::UnderRoot, kNested,
                 L"<p:e xmlns:p=\"urn:p\" xmlns:q=\"urn:q2\" Id=\"v\" b=\"2\" q:a=\"1\"><f xmlns=\"urn:d\">"
                 L"<p:g xmlns:p=\"urn:p3\"></p:g></f><?pi d?>&amp;</p:e>"},
        RuleCase{
            "ExclusivePrefixOnlyInAnAttribute", Form::Exclusive, Place::UnderRoot,
            L"<r xmlns:a=\"urn:a\" xmlns:b=\"urn:b\"><e Id=\"v\"><i a:x=\"1\"><j a:y=\"2\" b:z=\"3\"/></i></e></r>",
            L"<e Id=\"v\"><i xmlns:a=\"urn:a\" a:x=\"1\"><j xmlns:b=\"urn:b\" a:y=\"2\" b:z=\"3\"></j></i></e>"},
        RuleCase{"ExclusiveDefaultBelowAPrefixedApex", Form::Exclusive, Place::UnderRoot,
                 L"<r xmlns=\"urn:d\" xmlns:p=\"urn:p\"><p:e Id=\"v\"><i/><p:j><k xmlns=\"urn:k\"/></p:j></p:e></r>",
                 L"<p:e xmlns:p=\"urn:p\" Id=\"v\"><i xmlns=\"urn:d\"></i><p:j><k xmlns=\"urn:k\"></k></p:j></p:e>"},
        RuleCase{"SignatureInsideTheApexIsLeftOut", Form::Exclusive, Place::InsideApex,
                 L"<r xmlns:p=\"urn:p\"><p:e Id=\"v\"><p:f/></p:e></r>",
                 L"<p:e xmlns:p=\"urn:p\" Id=\"v\"><p:f></p:f></p:e>"},
        RuleCase{"SignatureInsideTheApexInclusive", Form::C14n10, Place::InsideApex,
                 L"<r xmlns:p=\"urn:p\"><p:e Id=\"v\"><p:f/></p:e></r>",
                 L"<p:e xmlns:p=\"urn:p\" Id=\"v\"><p:f></p:f></p:e>"},
        RuleCase{"ApexIsTheRoot", Form::Exclusive, Place::InsideApex,
                 L"<?pi?><r xmlns=\"urn:d\" xmlns:u=\"urn:u\" Id=\"v\"><i/></r><!--c-->",
                 L"<r xmlns=\"urn:d\" Id=\"v\"><i></i></r>"},
        RuleCase{"ApexIsTheRootInclusive", Form::C14n11, Place::InsideApex,
                 L"<?pi?><r xmlns=\"urn:d\" xmlns:u=\"urn:u\" Id=\"v\"><i/></r><!--c-->",
                 L"<r xmlns=\"urn:d\" xmlns:u=\"urn:u\" Id=\"v\"><i></i></r>"},
        RuleCase{"EmptyDefaultBelowTheApex", Form::C14n10, Place::UnderRoot,
                 L"<r xmlns=\"urn:d\"><e Id=\"v\"><i xmlns=\"\"><j/></i></e></r>",
                 L"<e xmlns=\"urn:d\" Id=\"v\"><i xmlns=\"\"><j></j></i></e>"},
        RuleCase{"EntitiesExpandedInTheSubtree", Form::Exclusive, Place::UnderRoot,
                 L"<!DOCTYPE r [<!ENTITY t \"<p:x xmlns:p='urn:p'>&#38;amp;</p:x>\">]><r><e Id=\"v\">&t;</e></r>",
                 L"<e Id=\"v\"><p:x xmlns:p=\"urn:p\">&amp;</p:x></e>"}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// The cases that the walk leaves to the library: an exclusive prefix list
// and an xml:base above the apex in 1.1 (which Canonical XML 1.1 fixes up).
// Both ways still give the same bytes.
TEST(SubtreeForms, LeftToTheLibraryGiveItsBytes)
{
    const std::wstring xml = L"<r xmlns:p=\"urn:p\" xml:base=\"http://a/b/\"><m xml:base=\"c/\"><e Id=\"v\"/></m></r>";
    for (const Form form : {Form::ExclusiveWithPrefixList, Form::C14n11}) {
        SCOPED_TRACE(FormName(form));
        const std::string library = ReferenceBytes(xml, form, Place::UnderRoot, false);
        EXPECT_FALSE(library.empty());
        EXPECT_EQ(ReferenceBytes(xml, form, Place::UnderRoot, true), library);
    }
}

// Where the library's canonicaliser departs from what Canonical XML says
// (xmlsec1 and libxml2 write these without the repeated declaration and
// without xmlns=""), the walk writes what the library writes.
TEST(SubtreeForms, TheLibrarysOwnRenderingsAreKept)
{
    const std::wstring documents[] = {
        L"<a xmlns:p=\"urn:p\"><e Id=\"v\"><p:c xmlns:p=\"urn:p\"/></e></a>",
        L"<a xmlns=\"urn:x\"><e Id=\"v\"><c xmlns=\"urn:x\"/></e></a>",
        L"<a xmlns=\"urn:x\"><e Id=\"v\" xmlns=\"\"/></a>",
        L"<r><e Id=\"v\"><i xmlns=\"\"/></e></r>",
        L"<r xmlns=\"urn:u\"><a Id=\"v\" xmlns=\"\"><b/></a></r>",
        L"<p:r xmlns:p=\"urn:u\"><p:e Id=\"v\"><i xmlns=\"\"/></p:e></p:r>",
    };
    for (const std::wstring& xml : documents)
        for (const Form form : {Form::C14n10, Form::C14n11, Form::Exclusive}) {
            SCOPED_TRACE(ToUtf8(xml) + ", " + FormName(form));
            const std::string library = ReferenceBytes(xml, form, Place::UnderRoot, false);
            EXPECT_FALSE(library.empty());
            EXPECT_EQ(ReferenceBytes(xml, form, Place::UnderRoot, true), library);
        }
}

// The bytes of the node set that an enveloped-signature transform makes of
// the document or of the element with that Id, in the form, with the
// signature at its place; the chain built as a reference builds it.
std::string ChainBytes(DOMDocument* document, const XMLCh* id, DOMElement* signatureChild, Form form)
{
    XSECEnv environment(document);
    environment.setIdByAttributeName(true);
    TXFMDocObject* start = new TXFMDocObject(document);
    TXFMChain chain(start);
    start->setEnv(&environment);
    if (id)
        start->setInput(document, id);
    else
        start->setInput(document);
    TXFMEnvelope* envelope = new TXFMEnvelope(document);
    chain.appendTxfm(envelope);
    envelope->evaluateEnvelope(signatureChild);
    TXFMC14n* c14n = new TXFMC14n(document);
    chain.appendTxfm(c14n);
    c14n->stripComments();
    if (form == Form::C14n11)
        c14n->setInclusive11();
    else if (form == Form::Exclusive)
        c14n->setExclusive();
    XSECBinTXFMInputStream stream(&chain, false);
    return ReadAll(stream);
}

std::string Utf8(const XMLCh* text)
{
    return ToUtf8(std::wstring(reinterpret_cast<const wchar_t*>(text)));
}

bool InsideAnEntity(const DOMNode* node)
{
    for (; node; node = node->getParentNode())
        if (node->getNodeType() == DOMNode::ENTITY_REFERENCE_NODE)
            return true;
    return false;
}

std::vector<DOMElement*> Elements(DOMDocument* document)
{
    std::vector<DOMElement*> elements;
    for (DOMNode* node = document->getDocumentElement(); node;) {
        if (node->getNodeType() == DOMNode::ELEMENT_NODE)
            elements.push_back(static_cast<DOMElement*>(node));
        if (node->getFirstChild())
            node = node->getFirstChild();
        else {
            while (node && !node->getNextSibling())
                node = node->getParentNode();
            if (node)
                node = node->getNextSibling();
        }
    }
    return elements;
}

// Every element of a generated document as the apex, with the signature
// under the root and inside the apex, in each form; and the whole document
// in each form.
TEST(SubtreeForms, GeneratedDocumentsCanonicaliseAsTheLibraryDoes)
{
    for (unsigned seed = 1; seed <= 1500; ++seed) {
        const std::wstring xml = GeneratedDocument(seed);
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + ToUtf8(xml));
        ParsedAsSign parsed(xml);
        DOMDocument* document = parsed.Document();
        ASSERT_NE(document, nullptr);
        XSECProvider provider;
        const BlankSignature blank =
            CreateSignature(provider, document, DefaultSignatureProfile(), DefaultCanonicalization());
        DOMElement* signatureChild = static_cast<DOMElement*>(blank.element->getFirstChild());
        // Each element gets an Id, by which the chain finds it; null: the document.
        std::vector<std::pair<DOMNode*, std::u16string>> apexes = {{document, u""}};
        for (DOMElement* element : Elements(document)) {
            if (InsideAnEntity(element))
                continue;  // read-only
            const std::u16string id = u"apex-" + std::u16string(1, static_cast<char16_t>(u'a' + apexes.size() % 26)) +
                                      std::u16string(apexes.size() / 26, u'z');
            element->setAttributeNS(nullptr, u"Id", id.c_str());
            apexes.emplace_back(element, id);
        }
        for (const auto& [apex, id] : apexes) {
            for (const Place place : {Place::UnderRoot, Place::InsideApex}) {
                if (place == Place::InsideApex && apex == document)
                    continue;
                (place == Place::InsideApex ? apex : document->getDocumentElement())->appendChild(blank.element);
                const XMLCh* reference = apex == document ? nullptr : id.c_str();
                for (const Form form : {Form::C14n10, Form::C14n11, Form::Exclusive}) {
                    std::string ours, library;
                    {
                        const LibraryWays setting(0);
                        ours = ChainBytes(document, reference, signatureChild, form);
                    }
                    {
                        const LibraryWays setting(kDocumentWalk);
                        library = ChainBytes(document, reference, signatureChild, form);
                    }
                    ASSERT_FALSE(ours.empty());
                    ASSERT_EQ(ours, library) << FormName(form) << ", apex " << Utf8(apex->getNodeName());
                }
                blank.element->getParentNode()->removeChild(blank.element);
            }
        }
    }
}

}  // namespace
