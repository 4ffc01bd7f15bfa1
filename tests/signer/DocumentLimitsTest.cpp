// The limits that keep hostile documents away from the libraries' recursive
// code: a document at the nesting limit signs even on a thread with a
// quarter of the default stack; one level more, or entities that would add
// too much text, end in the parse error before any recursion.
#include "DocumentLimits.h"
#include "SignerTestSupport.h"
#include "XmlTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr wchar_t kParseError[] = L"Error parsing XML document!";
// A host's thread may have far less stack than the 1 MB default.
constexpr SIZE_T kSmallStack = 256 * 1024;

std::wstring NestedElements(size_t depth)
{
    return Repeated(L"<a xmlns:p=\"urn:p\" p:b=\"1\">", depth) + L"x" + Repeated(L"</a>", depth);
}

std::wstring EntityText(size_t entityLength, size_t references)
{
    return L"<!DOCTYPE r [<!ENTITY t \"" + std::wstring(entityLength, L't') + L"\">]><r>" +
           Repeated(L"&t;", references) + L"</r>";
}

struct SmallStackSign {
    CXmlSigner* signer;
    const std::wstring* xml;
    Watched watched{false, {}};
};

DWORD WINAPI SignOnThisThread(void* parameter)
{
    auto* call = static_cast<SmallStackSign*>(parameter);
    call->watched = WatchedSign(*call->signer, *call->xml);
    return 0;
}

// Signs on a new thread with a small stack; a stack overflow ends the test program.
Watched SignOnSmallStack(CXmlSigner& signer, const std::wstring& xml)
{
    SmallStackSign call{&signer, &xml};
    const HANDLE thread =
        CreateThread(nullptr, kSmallStack, SignOnThisThread, &call, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    EXPECT_NE(thread, nullptr);
    if (thread) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    return call.watched;
}

TEST(DocumentLimits, DocumentsWithinTheLimitsSignOnASmallStack)
{
    CXmlSigner signer;
    Select(signer, Rsa1024Certificate());
    const struct {
        const char* name;
        std::wstring xml;
    } cases[] = {
        {"elements at the nesting limit", NestedElements(kMaximumNestingDepth)},
        // The root, then an entity reference and an element per entity.
        {"entity references at the nesting limit", EntityChain((kMaximumNestingDepth - 1) / 2, L"a")},
        {"entity text at its limit", EntityText(1000, kMaximumEntityText / 1000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Watched watched = SignOnSmallStack(signer, c.xml);
        EXPECT_TRUE(watched.result);
        EXPECT_TRUE(watched.boxes.empty());
    }
}

TEST(DocumentLimits, DocumentsPastTheLimitsGetTheParseError)
{
    CXmlSigner signer;
    Select(signer, Rsa1024Certificate());
    ASSERT_TRUE(WatchedSign(signer, L"<r>first</r>").result);
    const Results before = ResultsOf(signer);
    const struct {
        const char* name;
        std::wstring xml;
    } cases[] = {
        {"elements one past the nesting limit", NestedElements(kMaximumNestingDepth + 1)},
        {"empty element one past the nesting limit",
         Repeated(L"<a>", kMaximumNestingDepth) + L"<b/>" + Repeated(L"</a>", kMaximumNestingDepth)},
        {"entity references one past the nesting limit", EntityChain((kMaximumNestingDepth - 1) / 2 + 1, L"a")},
        {"entity text one reference past its limit", EntityText(1000, kMaximumEntityText / 1000 + 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Watched watched = SignOnSmallStack(signer, c.xml);
        EXPECT_FALSE(watched.result);
        ASSERT_EQ(watched.boxes.size(), 1u);
        EXPECT_EQ(watched.boxes[0].text, kParseError);
        EXPECT_EQ(ResultsOf(signer), before);
    }
}

}  // namespace
