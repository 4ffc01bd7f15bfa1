// The one-walk canonicaliser of our xml-security-c patches also writes an
// element's subtree (a reference to an Id with the enveloped-signature
// transform), exclusive canonical XML and Canonical XML 1.1; the library's
// own canonicaliser stays behind the same switch. Both must give the same
// bytes for every node set and form: fixtures of the rules through a
// reference to an Id, and every element of generated documents as the apex,
// with the signature outside it and inside it. libxml2's canonicaliser
// holds both to Canonical XML (the checks of signer_subtree_forms_libxml2
// and signer_generated_forms_libxml2).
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
#include <xsec/canon/XSECC14n20010315.hpp>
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
// (signer_subtree_forms_libxml2 checks each).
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

const wchar_t kRedeclaredPrefix[] = L"<a xmlns:p=\"urn:p\"><e Id=\"v\"><p:c xmlns:p=\"urn:p\"/></e></a>";
const wchar_t kRedeclaredDefault[] =
    L"<a xmlns=\"urn:x\"><e Id=\"v\"><c xmlns=\"urn:x\"/><d xmlns=\"urn:y\"><c xmlns=\"urn:x\"/></d></e></a>";
const wchar_t kApexUndeclares[] =
    L"<a xmlns=\"urn:x\"><e Id=\"v\" xmlns=\"\"><c/><d xmlns=\"urn:y\"><c xmlns=\"\"/></d></e></a>";
const wchar_t kBases[] =
    L"<r xml:base=\"http://example.org/a/\" xml:lang=\"en\"><m xml:base=\"b/\"><e Id=\"v\"><f xml:base=\"g/\"/></e></m></r>";
const wchar_t kXmlnsPrefixes[] =
    L"<r xmlns:XMLNSX=\"urn:x\" xmlns:xmlnsfoo=\"urn:f\"><e Id=\"v\" XMLNSX:a=\"1\" xmlnsx=\"2\"><xmlnsfoo:c "
    L"xmlnsfoo:b=\"3\"/></e></r>";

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
                 L"<e Id=\"v\"><p:x xmlns:p=\"urn:p\">&amp;</p:x></e>"},
        // A declaration inside the apex that repeats one in scope above it
        // is already in force: only the apex renders it.
        RuleCase{"RedeclaredPrefixInsideTheApex", Form::C14n10, Place::UnderRoot, kRedeclaredPrefix,
                 L"<e xmlns:p=\"urn:p\" Id=\"v\"><p:c></p:c></e>"},
        RuleCase{"RedeclaredPrefixInsideTheApex11", Form::C14n11, Place::UnderRoot, kRedeclaredPrefix,
                 L"<e xmlns:p=\"urn:p\" Id=\"v\"><p:c></p:c></e>"},
        RuleCase{"RedeclaredPrefixInsideTheApexExclusive", Form::Exclusive, Place::UnderRoot, kRedeclaredPrefix,
                 L"<e Id=\"v\"><p:c xmlns:p=\"urn:p\"></p:c></e>"},
        RuleCase{"RedeclaredDefaultInsideTheApex", Form::C14n10, Place::UnderRoot, kRedeclaredDefault,
                 L"<e xmlns=\"urn:x\" Id=\"v\"><c></c><d xmlns=\"urn:y\"><c xmlns=\"urn:x\"></c></d></e>"},
        RuleCase{"RedeclaredDefaultInsideTheApex11", Form::C14n11, Place::InsideApex, kRedeclaredDefault,
                 L"<e xmlns=\"urn:x\" Id=\"v\"><c></c><d xmlns=\"urn:y\"><c xmlns=\"urn:x\"></c></d></e>"},
        // The apex has no output ancestor whose default it would undo.
        RuleCase{"ApexUndeclaresTheDefault", Form::C14n10, Place::UnderRoot, kApexUndeclares,
                 L"<e Id=\"v\"><c></c><d xmlns=\"urn:y\"><c xmlns=\"\"></c></d></e>"},
        RuleCase{"ApexUndeclaresTheDefault11", Form::C14n11, Place::InsideApex, kApexUndeclares,
                 L"<e Id=\"v\"><c></c><d xmlns=\"urn:y\"><c xmlns=\"\"></c></d></e>"},
        RuleCase{"ApexUndeclaresTheDefaultExclusive", Form::Exclusive, Place::UnderRoot, kApexUndeclares,
                 L"<e Id=\"v\"><c></c><d xmlns=\"urn:y\"><c xmlns=\"\"></c></d></e>"},
        // No output ancestor utilises a default namespace: nothing to undo.
        RuleCase{"ExclusiveUndeclarationWithoutADefault", Form::Exclusive, Place::UnderRoot,
                 L"<r><e Id=\"v\"><i xmlns=\"\"><j/></i></e></r>", L"<e Id=\"v\"><i><j></j></i></e>"},
        RuleCase{"ExclusiveUndeclarationBelowAPrefixedApex", Form::Exclusive, Place::InsideApex,
                 L"<p:r xmlns:p=\"urn:u\"><p:e Id=\"v\"><i xmlns=\"\"/></p:e></p:r>",
                 L"<p:e xmlns:p=\"urn:u\" Id=\"v\"><i></i></p:e>"},
        RuleCase{"ExclusiveUndeclarationUnderAnOutsideDefault", Form::Exclusive, Place::UnderRoot,
                 L"<r xmlns=\"urn:u\"><p:e xmlns:p=\"urn:p\" Id=\"v\"><i xmlns=\"\"/><j/></p:e></r>",
                 L"<p:e xmlns:p=\"urn:p\" Id=\"v\"><i></i><j xmlns=\"urn:u\"></j></p:e>"},
        // C14N 1.1 joins the xml:base values of the omitted ancestors with
        // the apex's own; 1.0 copies the nearest.
        RuleCase{"XmlBaseJoinedAtTheApex", Form::C14n11, Place::UnderRoot, kBases,
                 L"<e Id=\"v\" xml:base=\"http://example.org/a/b/\" xml:lang=\"en\"><f xml:base=\"g/\"></f></e>"},
        RuleCase{"XmlBaseOfTheApexJoined", Form::C14n11, Place::UnderRoot,
                 L"<r xml:base=\"http://example.org/a/b/c\"><m xml:base=\"../d/./e/\"><e Id=\"v\" "
                 L"xml:base=\"f/..\"/></m></r>",
                 L"<e Id=\"v\" xml:base=\"http://example.org/a/d/e/\"></e>"},
        RuleCase{"XmlBaseCopiedIn10", Form::C14n10, Place::UnderRoot, kBases,
                 L"<e Id=\"v\" xml:base=\"b/\" xml:lang=\"en\"><f xml:base=\"g/\"></f></e>"},
        // Prefixes that begin with "xmlns" are prefixes like any other.
        RuleCase{"PrefixesBeginningWithXmlns", Form::Exclusive, Place::UnderRoot, kXmlnsPrefixes,
                 L"<e xmlns:XMLNSX=\"urn:x\" Id=\"v\" xmlnsx=\"2\" XMLNSX:a=\"1\"><xmlnsfoo:c "
                 L"xmlns:xmlnsfoo=\"urn:f\" xmlnsfoo:b=\"3\"></xmlnsfoo:c></e>"},
        RuleCase{
            "PrefixesBeginningWithXmlnsInclusive", Form::C14n10, Place::InsideApex, kXmlnsPrefixes,
            L"<e xmlns:XMLNSX=\"urn:x\" xmlns:xmlnsfoo=\"urn:f\" Id=\"v\" xmlnsx=\"2\" XMLNSX:a=\"1\"><xmlnsfoo:c "
            L"xmlnsfoo:b=\"3\"></xmlnsfoo:c></e>"}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// An exclusive prefix list is left to the library's canonicaliser; the
// walk still gives its bytes.
TEST(SubtreeForms, APrefixListGivesTheLibrarysBytes)
{
    const std::wstring xml = L"<r xmlns:p=\"urn:p\" xml:base=\"http://a/b/\"><m xml:base=\"c/\"><e Id=\"v\"/></m></r>";
    const std::string library = ReferenceBytes(xml, Form::ExclusiveWithPrefixList, Place::UnderRoot, false);
    EXPECT_EQ(library, "<e xmlns:p=\"urn:p\" Id=\"v\"></e>");
    EXPECT_EQ(ReferenceBytes(xml, Form::ExclusiveWithPrefixList, Place::UnderRoot, true), library);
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

// The element's subtree (or the whole document) as the library's
// canonicaliser writes a fragment: the way that SignedInfo goes.
std::string FragmentBytes(DOMDocument* document, DOMNode* apex, Form form)
{
    const std::unique_ptr<XSECC14n20010315> canonicaliser(apex == document ? new XSECC14n20010315(document)
                                                                           : new XSECC14n20010315(document, apex));
    canonicaliser->setCommentsProcessing(false);
    if (form == Form::C14n11)
        canonicaliser->setInclusive11();
    else if (form == Form::Exclusive)
        canonicaliser->setExclusive();
    std::string bytes;
    unsigned char buffer[1000];
    for (XMLSize_t got; (got = canonicaliser->outputBuffer(buffer, sizeof(buffer))) > 0;)
        bytes.append(reinterpret_cast<const char*>(buffer), got);
    return bytes;
}

const char* FormFileName(Form form)
{
    return form == Form::Exclusive ? "exclusive" : form == Form::C14n11 ? "c14n11" : "c14n";
}

// Every element of a generated document as the apex, with the signature
// under the root and inside the apex, in each form, and the whole document
// in each form: the walk, the library's canonicaliser and the fragment that
// it writes give the same bytes, and signer_generated_forms_libxml2 holds
// them to libxml2's canonical form of the same node set. The signature
// leaves no trace, so every way must give the node set's bytes without it.
TEST(SubtreeForms, GeneratedDocumentsCanonicaliseAlikeEveryWay)
{
    for (unsigned seed = 1; seed <= 1500; ++seed) {
        const std::wstring xml = GeneratedDocument(seed, GeneratedFor::Libxml2);
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + ToUtf8(xml));
        ParsedAsSign parsed(xml);
        DOMDocument* document = parsed.Document();
        ASSERT_NE(document, nullptr);
        XSECProvider provider;
        const BlankSignature blank =
            CreateSignature(provider, document, DefaultSignatureProfile(), DefaultCanonicalization());
        DOMElement* signatureChild = static_cast<DOMElement*>(blank.element->getFirstChild());
        // The elements that the text marks (not those of entities), by their Id; "": the document.
        std::vector<std::pair<DOMNode*, std::u16string>> apexes = {{document, u""}};
        for (DOMElement* element : Elements(document))
            if (XMLString::startsWith(element->getAttribute(u"Id"), u"apex-"))
                apexes.emplace_back(element, element->getAttribute(u"Id"));

        // One record a node set and form: "<Id> <form>\n" and the bytes, each
        // ended by U+001E, which no XML text holds.
        std::string forms;
        std::vector<std::string> differences;
        for (const auto& [apex, id] : apexes) {
            for (const Form form : {Form::C14n10, Form::C14n11, Form::Exclusive}) {
                const std::string fragment = FragmentBytes(document, apex, form);
                const std::string where =
                    std::string(FormName(form)) + ", apex " + (id.empty() ? "the document" : Utf8(id.c_str()));
                for (const Place place : {Place::UnderRoot, Place::InsideApex}) {
                    if (place == Place::InsideApex && apex == document)
                        continue;
                    (place == Place::InsideApex ? apex : document->getDocumentElement())->appendChild(blank.element);
                    const XMLCh* reference = apex == document ? nullptr : id.c_str();
                    std::string ours, library;
                    {
                        const LibraryWays setting(0);
                        ours = ChainBytes(document, reference, signatureChild, form);
                    }
                    {
                        const LibraryWays setting(kDocumentWalk);
                        library = ChainBytes(document, reference, signatureChild, form);
                    }
                    blank.element->getParentNode()->removeChild(blank.element);
                    if (ours != fragment)
                        differences.push_back(where + (place == Place::UnderRoot ? ", under the root" : ", inside") +
                                              ": walk\n  " + ours + "\nfragment\n  " + fragment);
                    if (library != fragment)
                        differences.push_back(where + (place == Place::UnderRoot ? ", under the root" : ", inside") +
                                              ": library\n  " + library + "\nfragment\n  " + fragment);
                }
                forms += Utf8(id.c_str()) + " " + FormFileName(form) + "\n" + fragment + "\x1E";
            }
        }
        const std::wstring stem = L"generated-" + std::to_wstring(seed);
        SignedOutput().Write(stem + L".xml", xml);
        SignedOutput().WriteBytes(stem + L".forms", forms);
        ASSERT_TRUE(differences.empty()) << differences.size() << " differences, the first: " << differences.front();
    }
}

}  // namespace
