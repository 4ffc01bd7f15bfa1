// A host that reads a file with a byte-order mark into its string (as
// ADODB.Stream does) hands the mark on as the first character: one U+FEFF
// at the very start is not part of the document. Everywhere else it is text,
// or an error where text is not allowed.
#include "SignerTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteOrderMark, OneAtTheStartIsSkipped)
{
    const struct {
        const char* name;
        std::wstring withMark;
        std::wstring without;
    } cases[] = {
        {"element", L"\uFEFF<r a=\"1\">x</r>", L"<r a=\"1\">x</r>"},
        {"XML declaration", L"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>x</r>",
         L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>x</r>"},
        {"comment first", L"\uFEFF<!-- c --><r/>", L"<!-- c --><r/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CXmlSigner plain;
        Select(plain, Rsa1024Certificate());
        ASSERT_TRUE(WatchedSign(plain, c.without).result);
        CXmlSigner marked;
        Select(marked, Rsa1024Certificate());
        const Watched call = WatchedSign(marked, c.withMark);
        EXPECT_TRUE(call.result);
        EXPECT_TRUE(call.boxes.empty()) << Describe(call.boxes);
        EXPECT_EQ(ResultsOf(marked), ResultsOf(plain));
    }
}

TEST(ByteOrderMark, AnyOtherIsReadAsBefore)
{
    const struct {
        const char* name;
        std::wstring xml;
    } refused[] = {
        {"two marks", L"\uFEFF\uFEFF<r/>"},
        {"mark alone", L"\uFEFF"},
        {"after a space", L" \uFEFF<r/>"},
        {"after the root", L"<r/>\uFEFF"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        CXmlSigner signer;
        Select(signer, Rsa1024Certificate());
        const Watched call = WatchedSign(signer, c.xml);
        EXPECT_FALSE(call.result);
        ASSERT_EQ(call.boxes.size(), 1u) << Describe(call.boxes);
        EXPECT_EQ(call.boxes[0].text, L"Error parsing XML document!");
    }

    // Inside the root it is a character of the text and is signed as one.
    CXmlSigner signer;
    Select(signer, Rsa1024Certificate());
    ASSERT_TRUE(WatchedSign(signer, L"\uFEFF<r>a\uFEFFb</r>").result);
    EXPECT_EQ(signer.GetSignedXml().str().rfind(L"<r>a\uFEFFb<Signature ", 0), 0u);
}

}  // namespace
