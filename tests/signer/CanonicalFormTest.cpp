// The canonicaliser that signs SignedInfo, as our patch leaves it: a
// declaration of the xml prefix is never rendered, however it was made. A
// declaration set without namespace processing (as one copied onto a new
// Signature element is) has no local name, and was rendered before.
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xsec/canon/XSECC14n20010315.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>

XERCES_CPP_NAMESPACE_USE

namespace {

struct ReleaseDocument {
    void operator()(DOMDocument* document) const { document->release(); }
};
using UniqueDocument = std::unique_ptr<DOMDocument, ReleaseDocument>;

constexpr char16_t kXmlNamespace[] = u"http://www.w3.org/XML/1998/namespace";
constexpr char16_t kXmlnsNamespace[] = u"http://www.w3.org/2000/xmlns/";

std::string Canonical(DOMDocument* document, DOMElement* element)
{
    XSECC14n20010315 canonicaliser(document, element);
    canonicaliser.setCommentsProcessing(false);
    canonicaliser.setUseNamespaceStack(true);
    std::string text;
    unsigned char buffer[512];
    while (const XMLSize_t written = canonicaliser.outputBuffer(buffer, sizeof buffer))
        text.append(reinterpret_cast<const char*>(buffer), written);
    return text;
}

TEST(CanonicalForm, NeverRendersADeclarationOfTheXmlPrefix)
{
    const struct {
        const char* name;
        void (*declare)(DOMElement* element);
    } cases[] = {
        {"set with namespace processing",
         [](DOMElement* element) { element->setAttributeNS(kXmlnsNamespace, u"xmlns:xml", kXmlNamespace); }},
        {"set without namespace processing",
         [](DOMElement* element) { element->setAttribute(u"xmlns:xml", kXmlNamespace); }},
    };
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"Core");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UniqueDocument document(implementation->createDocument(u"urn:s", u"s", nullptr));
        DOMElement* root = document->getDocumentElement();
        c.declare(root);
        root->setAttribute(u"xmlns:p", u"urn:p");
        root->setAttributeNS(kXmlNamespace, u"xml:lang", u"en");
        EXPECT_EQ(Canonical(document.get(), root), "<s xmlns:p=\"urn:p\" xml:lang=\"en\"></s>");
    }
}

}  // namespace
