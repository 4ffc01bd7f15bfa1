// The serialiser's native UTF-16 ways in our Xerces patches (runs copied,
// output collected, elements and text written straight into it) against the
// library's own formatter: the same text under every setting that Sign or
// a caller of the library may choose, for documents that only a program
// makes (namespaces the serialiser must declare, characters it must refuse)
// and for texts that end or cross the 16K characters the formatter collects.
#include "GeneratedDocuments.h"
#include "LibraryWays.h"
#include "ParsedAsSign.h"
#include "WideTextTarget.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <functional>
#include <memory>
#include <string>

XERCES_CPP_NAMESPACE_USE

namespace {

struct Settings {
    const char* name;
    bool entities;         // entity references written as references
    bool discardDefaults;  // attributes that the DTD defaulted left out
    bool prettyPrint;
    bool wholeDocument;  // the document node, not its root element
};

struct Written {
    bool written = false;
    bool threw = false;
    std::wstring text;  // what reached the target, also before a failure
};

Written Serialise(DOMDocument* document, const Settings& settings)
{
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"Core");
    const std::unique_ptr<DOMLSSerializer, void (*)(DOMLSSerializer*)> serializer(
        implementation->createLSSerializer(), [](DOMLSSerializer* s) { s->release(); });
    const std::unique_ptr<DOMLSOutput, void (*)(DOMLSOutput*)> output(implementation->createLSOutput(),
                                                                      [](DOMLSOutput* o) { o->release(); });
    DOMConfiguration* configuration = serializer->getDomConfig();
    configuration->setParameter(XMLUni::fgDOMEntities, settings.entities);
    configuration->setParameter(XMLUni::fgDOMWRTDiscardDefaultContent, settings.discardDefaults);
    configuration->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, settings.prettyPrint);
    Written result;
    WideTextTarget target(result.text);
    output->setByteStream(&target);
    output->setEncoding(XMLUni::fgUTF16EncodingString);
    DOMNode* node = settings.wholeDocument ? static_cast<DOMNode*>(document) : document->getDocumentElement();
    try {
        result.written = serializer->write(node, output.get());
    } catch (const DOMLSException&) {
        result.threw = true;
    }
    return result;
}

// The product's settings first: the ways that Sign takes.
const Settings kSettings[] = {
    {"AsSignWrites", false, false, false, false},        {"DefaultsDiscarded", false, true, false, false},
    {"EntityReferencesKept", true, false, false, false}, {"LibraryDefaults", true, true, false, false},
    {"PrettyPrinted", false, false, true, false},        {"WholeDocument", false, false, false, true},
};

void ExpectAlike(DOMDocument* document, const Settings& settings, const std::string& name)
{
    const Written ours = Serialise(document, settings);
    Written library;
    {
        const LibraryWays setting(kNativeUtf16Runs);
        library = Serialise(document, settings);
    }
    EXPECT_EQ(ours.written, library.written) << name;
    EXPECT_EQ(ours.threw, library.threw) << name;
    EXPECT_FALSE(ours.text.empty()) << name;
    EXPECT_TRUE(ours.text == library.text) << name;
}

class SerialiserSettings : public testing::TestWithParam<Settings> {};

TEST_P(SerialiserSettings, GeneratedDocumentsSerialiseAsTheLibraryDoes)
{
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        ParsedAsSign parsed(GeneratedDocument(seed));
        ASSERT_NE(parsed.Document(), nullptr) << "seed " << seed;
        ExpectAlike(parsed.Document(), GetParam(), "seed " + std::to_string(seed));
        if (HasFailure())
            break;  // the first document that differs says enough
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, SerialiserSettings, testing::ValuesIn(kSettings),
                         [](const testing::TestParamInfo<Settings>& info) { return std::string(info.param.name); });

// A document that a program changed after parsing, and how.
struct Changed {
    const char* name;
    std::wstring xml;
    std::function<void(DOMDocument*)> change;
};

DOMElement* Root(DOMDocument* document)
{
    return document->getDocumentElement();
}

const XMLCh kXmlns[] = u"http://www.w3.org/2000/xmlns/";

class ChangedDocuments : public testing::TestWithParam<Changed> {};

TEST_P(ChangedDocuments, SerialiseAsTheLibraryDoesUnderEverySetting)
{
    const Changed& c = GetParam();
    for (const Settings& settings : kSettings) {
        SCOPED_TRACE(settings.name);
        ParsedAsSign parsed(c.xml);
        ASSERT_NE(parsed.Document(), nullptr);
        c.change(parsed.Document());
        ExpectAlike(parsed.Document(), settings, c.name);
    }
}

std::wstring Run(size_t length)
{
    return std::wstring(length, L'x');
}

INSTANTIATE_TEST_SUITE_P(
    Documents, ChangedDocuments,
    testing::Values(
        // Namespaces that no attribute declares: the serialiser declares them.
        Changed{"ElementInAnUndeclaredNamespace", L"<r/>",
                [](DOMDocument* d) { Root(d)->appendChild(d->createElementNS(u"urn:n", u"n:e")); }},
        Changed{"ElementInAnUndeclaredDefaultNamespace", L"<r/>",
                [](DOMDocument* d) { Root(d)->appendChild(d->createElementNS(u"urn:d&\"<", u"e")); }},
        Changed{"ElementWithoutANamespaceBelowADefault", L"<r xmlns=\"urn:d\"><i/></r>",
                [](DOMDocument* d) { Root(d)->appendChild(d->createElement(u"plain")); }},
        Changed{"ElementsWithoutANamespaceBelowAnUndeclaration", L"<r xmlns=\"urn:d\"><i xmlns=\"\"/></r>",
                [](DOMDocument* d) {
                    DOMElement* plain = d->createElement(u"plain");
                    plain->appendChild(d->createElementNS(nullptr, u"deeper"));
                    Root(d)->getFirstChild()->appendChild(plain);
                }},
        // Declarations as parsed: defaults on prefixed elements, and undeclared below them.
        Changed{"DefaultNamespacesOnPrefixedElementsAndUndeclared",
                L"<p:r xmlns:p=\"urn:p\" xmlns=\"urn:d\"><c><d/></c><p:e xmlns=\"\"><f><g/></f></p:e>"
                L"<h xmlns=\"\"><i/></h></p:r>",
                [](DOMDocument*) {}},
        Changed{"AttributeInAnUndeclaredNamespace", L"<r><i/></r>",
                [](DOMDocument* d) { Root(d)->setAttributeNS(u"urn:x\t", u"x:at", u"v"); }},
        Changed{"AttributePrefixBoundElsewhere", L"<r xmlns:x=\"urn:first\"><i/></r>",
                [](DOMDocument* d) {
                    static_cast<DOMElement*>(Root(d)->getFirstChild())->setAttributeNS(u"urn:second", u"x:at", u"v");
                }},
        Changed{"DeclarationAgainstTheElementsOwnNamespace", L"<r/>",
                [](DOMDocument* d) {
                    DOMElement* e = d->createElementNS(u"urn:a", u"p:e");
                    e->setAttributeNS(kXmlns, u"xmlns:p", u"urn:b");
                    e->setAttributeNS(u"urn:b", u"p:at", u"1");
                    Root(d)->appendChild(e);
                }},
        Changed{"AttributeValueOfManyTexts", L"<!DOCTYPE r [<!ENTITY e \"ent\">]><r a=\"x&e;y\"/>",
                [](DOMDocument* d) { Root(d)->getAttributeNode(u"a")->appendChild(d->createTextNode(u"&z")); }},
        Changed{"TextNodesSideBySide", L"<r>a</r>",
                [](DOMDocument* d) {
                    Root(d)->appendChild(d->createTextNode(u""));
                    Root(d)->appendChild(d->createTextNode(u"b\r<"));
                    Root(d)->appendChild(d->createCDATASection(u"c]]>d"));
                }},
        // Characters that may not be written: every way fails alike, after the same text.
        Changed{"ControlCharacterInText", L"<r><i/></r>",
                [](DOMDocument* d) { Root(d)->appendChild(d->createTextNode(u"ok\x01")); }},
        Changed{"LoneLowSurrogateInText", L"<r><i/></r>",
                [](DOMDocument* d) {
                    Root(d)->appendChild(d->createTextNode(u"\xDC00"
                                                           u"b"));
                }},
        Changed{"HighSurrogateAtTheEndOfAnAttribute", L"<r><i/></r>",
                [](DOMDocument* d) { Root(d)->setAttribute(u"a", u"v\xD800"); }},
        Changed{"NonCharacterInAnAttribute", L"<r><i/></r>",
                [](DOMDocument* d) { Root(d)->setAttribute(u"a", u"\xFFFE"); }},
        Changed{"PairedSurrogatesAndWhitespaceAreWritten", L"<r/>",
                [](DOMDocument* d) {
                    Root(d)->setAttribute(u"a", u"\t\n\r\xD83D\xDE00\xE000\xFFFD");
                    Root(d)->appendChild(d->createTextNode(u"\t\n\r\xDBFF\xDFFF\xE000"));
                }},
        // Texts that end just before, at and just after the collected 16K characters.
        Changed{"TextsAroundTheCollectedLength", L"<r/>",
                [](DOMDocument* d) {
                    for (size_t length : {16370, 16383, 16384, 16385, 32768, 40000}) {
                        DOMElement* e = d->createElement(u"e");
                        e->appendChild(d->createTextNode(reinterpret_cast<const XMLCh*>(Run(length).c_str())));
                        e->setAttribute(u"a", reinterpret_cast<const XMLCh*>(Run(length % 97).c_str()));
                        Root(d)->appendChild(e);
                    }
                }},
        Changed{"EscapesAcrossTheCollectedLength", L"<r/>",
                [](DOMDocument* d) {
                    std::wstring text;
                    for (int i = 0; i < 9000; ++i)
                        text += i % 3 ? L"a&" : L"<\r>";
                    Root(d)->appendChild(d->createTextNode(reinterpret_cast<const XMLCh*>(text.c_str())));
                }}),
    [](const testing::TestParamInfo<Changed>& info) { return std::string(info.param.name); });

// The characters that may not be written make every way fail: the cases
// above that expect a failure do fail, so their likeness is not two
// successes compared.
TEST(SerialiserFailures, CharactersThatMayNotBeWrittenFailTheWrite)
{
    for (const char16_t* text : {u"ok\x01",
                                 u"\xDC00"
                                 u"b",
                                 u"v\xD800", u"\xFFFE"}) {
        ParsedAsSign parsed(L"<r/>");
        ASSERT_NE(parsed.Document(), nullptr);
        Root(parsed.Document())->setAttribute(u"a", text);
        const Written written = Serialise(parsed.Document(), kSettings[0]);
        EXPECT_TRUE(written.threw || !written.written);
        EXPECT_EQ(written.text, L"<r a=\"");
    }
}

}  // namespace
