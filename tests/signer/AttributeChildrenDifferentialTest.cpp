// Attributes that the parser made keep their value as a string in our Xerces
// patches, until their children are asked for. Whatever a caller asks of
// them gives what it gave when every value had its text node from the start.
#include "LibraryWays.h"
#include "ParsedAsSign.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>

#include <functional>
#include <memory>
#include <string>

XERCES_CPP_NAMESPACE_USE

namespace {

// Each part serves a question below: a has an escaped character, b is empty, d comes only from the
// DTD default, p:c has a namespace, and the entity e brings in an element with its own attribute.
constexpr wchar_t kDocument[] = L"<!DOCTYPE r [<!ENTITY e \"<i a='in entity'/>\"><!ATTLIST r d CDATA \"dv\">]>"
                                L"<r a=\"x&amp;y\" b=\"\" xmlns:p=\"urn:p\" p:c=\"z\">&e;</r>";

std::u16string Text(const XMLCh* text)
{
    // A null becomes visible text, so it cannot pass for an empty string in an answer.
    return text ? std::u16string(text) : u"(null)";
}
std::u16string Count(XMLSize_t count)
{
    // Writes one digit, so it holds for 0 to 9 only; a bool argument comes out as 0 or 1.
    return std::u16string(1, static_cast<char16_t>(u'0' + count));
}

DOMElement* Root(DOMDocument* document)
{
    return document->getDocumentElement();
}
DOMAttr* Attribute(DOMDocument* document, const XMLCh* name)
{
    return Root(document)->getAttributeNode(name);
}

// One question asked of the parsed document, and what it answered.
struct Question {
    // Becomes the last part of the test's name, so it must be unique here and made of letters and
    // digits.
    const char* name;
    std::function<std::u16string(DOMDocument*)> ask;
};

std::u16string Answer(const Question& question)
{
    // A fresh parse for each call, so that what one question changes in the tree cannot reach the
    // next answer. The answer is a string of its own and outlives the document.
    ParsedAsSign parsed(kDocument);
    if (!parsed.Document())
        return u"not parsed";
    try {
        return question.ask(parsed.Document());
    } catch (const DOMException& e) {
        // An exception is an answer too, and both ways must give the same one. Only the last digit
        // of the code is kept: 7 gives "DOMException 7", and so would 17.
        return u"DOMException " + Count(e.code % 10);
    }
}

class AttributeChildren : public testing::TestWithParam<Question> {};

TEST_P(AttributeChildren, AnswerAsWithTextNodesFromTheStart)
{
    const std::u16string kept = Answer(GetParam());
    std::u16string fromTheStart;
    {
        // The setting has to cover the parse as well as the question, and Answer does both. The
        // block ends it before the comparisons.
        const LibraryWays setting(kValuesKeptAsText);
        fromTheStart = Answer(GetParam());
    }
    // Without this, two failed parses would give equal answers and the test would pass.
    EXPECT_NE(kept, u"not parsed");
    EXPECT_TRUE(kept == fromTheStart);
}

INSTANTIATE_TEST_SUITE_P(
    Questions, AttributeChildren,
    testing::Values(
        Question{"FirstAndLastChild",
                 [](DOMDocument* d) {
                     DOMAttr* a = Attribute(d, u"a");
                     // With one text node this gives "x&y|x&y|1|1": first and last child are the
                     // same node, and its parent is the attribute.
                     return Text(a->getFirstChild()->getNodeValue()) + u"|" + Text(a->getLastChild()->getNodeValue()) +
                            u"|" + Count(a->getFirstChild() == a->getLastChild()) + u"|" +
                            Count(a->getFirstChild()->getParentNode() == a);
                 }},
        Question{"EmptyValueHasATextChild",
                 [](DOMDocument* d) {
                     DOMAttr* b = Attribute(d, u"b");
                     // With a text child for the empty value this is "1|1|", with nothing after
                     // the last bar.
                     return Count(b->hasChildNodes()) + u"|" + Count(b->getChildNodes()->getLength()) + u"|" +
                            Text(b->getValue());
                 }},
        Question{"ChildListAfterAppending",
                 [](DOMDocument* d) {
                     DOMAttr* a = Attribute(d, u"a");
                     // The list is taken before the append and must be live: afterwards it has 2
                     // items, the first still "x&y", and the value is "x&y+".
                     DOMNodeList* children = a->getChildNodes();
                     a->appendChild(d->createTextNode(u"+"));
                     return Count(children->getLength()) + u"|" + Text(children->item(0)->getNodeValue()) + u"|" +
                            Text(a->getValue());
                 }},
        Question{"CloneChangedAlone",
                 [](DOMDocument* d) {
                     DOMAttr* a = Attribute(d, u"p:c");
                     DOMAttr* clone = static_cast<DOMAttr*>(a->cloneNode(true));
                     // Only the clone changes, giving "z|n|n|urn:p"; a value shared between the
                     // two would show as n in the first place.
                     clone->setValue(u"n");
                     return Text(a->getValue()) + u"|" + Text(clone->getValue()) + u"|" +
                            Text(clone->getFirstChild()->getNodeValue()) + u"|" + Text(clone->getNamespaceURI());
                 }},
        Question{"ImportedIntoAnotherDocument",
                 [](DOMDocument* d) {
                     DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"Core");
                     // A DOMDocument is given back through release(), not delete, hence the
                     // deleter. The imported node belongs to this document, so it is read before
                     // the pointer goes out of scope.
                     const std::unique_ptr<DOMDocument, void (*)(DOMDocument*)> other(
                         implementation->createDocument(), [](DOMDocument* o) { o->release(); });
                     DOMNode* imported = other->importNode(Attribute(d, u"a"), true);
                     return Text(imported->getNodeValue()) + u"|" + Count(imported->getChildNodes()->getLength());
                 }},
        Question{"FirstChildRemoved",
                 [](DOMDocument* d) {
                     DOMAttr* a = Attribute(d, u"a");
                     // removeChild hands the detached node to the caller, who releases it. It was
                     // the only child, so hasChildNodes then adds 0.
                     a->removeChild(a->getFirstChild())->release();
                     return Text(a->getValue()) + u"|" + Count(a->hasChildNodes());
                 }},
        Question{"ChildReplacedAndInsertedBefore",
                 [](DOMDocument* d) {
                     DOMAttr* a = Attribute(d, u"a");
                     // The insertion comes first, so the children are "<" and "x&y" when the last
                     // one is replaced; the value ends as "<>".
                     a->insertBefore(d->createTextNode(u"<"), a->getFirstChild());
                     a->replaceChild(d->createTextNode(u">"), a->getLastChild())->release();
                     return Text(a->getValue());
                 }},
        Question{"ValueSetThenChildren",
                 [](DOMDocument* d) {
                     DOMAttr* a = Attribute(d, u"a");
                     // The new value is set before any child was asked for, and must be what the
                     // child then shows: "s|1".
                     a->setValue(u"s");
                     return Text(a->getFirstChild()->getNodeValue()) + u"|" + Count(a->getChildNodes()->getLength());
                 }},
        Question{"Normalised",
                 [](DOMDocument* d) {
                     DOMAttr* a = Attribute(d, u"a");
                     // Makes two adjacent text nodes, which normalize joins into one: "1|x&y!".
                     a->appendChild(d->createTextNode(u"!"));
                     a->normalize();
                     return Count(a->getChildNodes()->getLength()) + u"|" + Text(a->getFirstChild()->getNodeValue());
                 }},
        Question{"EqualToItsCloneNotToAnother",
                 [](DOMDocument* d) {
                     DOMAttr* a = Attribute(d, u"a");
                     DOMNode* clone = a->cloneNode(true);
                     // Equality is asked in both directions, as either side may be the one whose
                     // children were not yet asked for. The attribute b differs in name and value,
                     // so the answer is "1|1|0".
                     return Count(a->isEqualNode(clone)) + u"|" + Count(clone->isEqualNode(a)) + u"|" +
                            Count(a->isEqualNode(Attribute(d, u"b")));
                 }},
        Question{"TextContentReadAndWritten",
                 [](DOMDocument* d) {
                     DOMAttr* a = Attribute(d, u"a");
                     // Copied into a string before the write, so the old content "x&y" stays in
                     // the answer.
                     const std::u16string before = Text(a->getTextContent());
                     a->setTextContent(u"t");
                     return before + u"|" + Text(a->getValue()) + u"|" + Text(a->getFirstChild()->getNodeValue());
                 }},
        Question{"DefaultBackAfterRemoval",
                 [](DOMDocument* d) {
                     const std::u16string given = Text(Root(d)->getAttribute(u"d"));
                     // Removing an attribute that has a DTD default brings the default back as a
                     // new node, not specified: "dv|dv|0|dv".
                     Root(d)->removeAttribute(u"d");
                     DOMAttr* again = Attribute(d, u"d");
                     return given + u"|" + Text(again->getValue()) + u"|" + Count(again->getSpecified()) + u"|" +
                            Text(again->getFirstChild()->getNodeValue());
                 }},
        Question{"ReadOnlyInsideAnEntity",
                 [](DOMDocument* d) {
                     // The root's first child is the entity reference node, and the element i is
                     // below it.
                     DOMElement* inEntity = static_cast<DOMElement*>(Root(d)->getFirstChild()->getFirstChild());
                     DOMNode* text = inEntity->getAttributeNode(u"a")->getFirstChild();
                     const std::u16string value = Text(text->getNodeValue());
                     // On a read-only text node this throws, so the answer is the exception's text
                     // and the return below is not reached.
                     text->setNodeValue(u"changed");
                     return value + u"|" + Text(text->getNodeValue());
                 }}),
    [](const testing::TestParamInfo<Question>& info) { return std::string(info.param.name); });

}  // namespace
