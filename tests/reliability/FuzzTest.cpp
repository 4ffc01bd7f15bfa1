// Mutations of small documents handed to Sign: every call ends as promised
// (FALSE with exactly one box and the earlier results kept, or TRUE with a
// signed document that parses as well-formed XML by itself).
//
// The suite runs a fixed seed and count. A longer run is the same program:
//   QUILLFORGE_FUZZ_COUNT=5000 QUILLFORGE_FUZZ_SEED=99 scripts/wine/run.sh <build>/bin/reliability_test.exe --gtest_filter='Fuzz*'
// (every refusal shows a box, which costs about two seconds under Wine).
#include "ControlModule.h"
#include "SignOutcome.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr unsigned kSuiteSeed = 20261222;
constexpr unsigned kSuiteCount = 25;

unsigned FromEnvironment(const wchar_t* name, unsigned fallback)
{
    const wchar_t* text = _wgetenv(name);
    return text && *text ? static_cast<unsigned>(std::wcstoul(text, nullptr, 10)) : fallback;
}

const std::vector<std::wstring>& Corpus()
{
    static const std::vector<std::wstring> corpus = {
        L"<doc>text</doc>",
        L"<p:doc xmlns:p=\"urn:p\" xmlns=\"urn:d\" p:a=\"1\" b='2'><p:i>x</p:i><i/><!-- c --><?pi d?></p:doc>",
        L"<!DOCTYPE r [<!ENTITY e \"<b>&amp;x</b>\"><!ATTLIST r d CDATA \"default\">]><r>&e;&#x41;&lt;</r>",
        L"<r xml:lang=\"en\" xml:space=\"preserve\"><![CDATA[ <not> & markup ]]>\r\n\t<s a=\"&#9;&#10;\"/></r>",
        L"<?xml version=\"1.0\"?>\n<order id=\"7\"><line n=\"1\">\xD83D\xDE00 \x00E9\x4E2D</line><line n=\"2\"/></order>",
    };
    return corpus;
}

// Pieces that reach the parser's interesting corners.
const std::vector<std::wstring>& Pieces()
{
    // clang-format off
    static const std::vector<std::wstring> pieces = {
        L"<", L">", L"&", L";", L"\"", L"'", L"=", L"/", L"<a>", L"</a>", L"<a/>", L"&amp;", L"&e;", L"&#0;",
        L"&#xD800;", L"&#x10FFFF;", L"]]>", L"<![CDATA[", L"<!--", L"-->", L"<?", L"?>", L"xmlns:p=\"urn:x\" ",
        L"p:", L"xml:lang=\"x\" ", L"<!DOCTYPE r [<!ENTITY e \"v\">]>", L"%", L"\xD800", L"\xDC00", L"\xFFFE",
        L"\x0001", L"\r", L"\x0085", L"\x2028", std::wstring(1, L'\0'), L"<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"/>",
    };
    // clang-format on
    return pieces;
}

std::wstring Mutate(std::wstring text, std::mt19937& random)
{
    const int edits = 1 + static_cast<int>(random() % 2);
    for (int e = 0; e < edits; ++e) {
        const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        switch (random() % 12) {
        case 0:  // replace one character
            if (at < text.size())
                text[at] = static_cast<wchar_t>(random() % 0x10000);
            break;
        case 1:  // insert a piece
            text.insert(at, Pieces()[random() % Pieces().size()]);
            break;
        case 2:  // delete a run
            text.erase(at, random() % 8);
            break;
        case 3:  // repeat a run
            text.insert(at, text.substr(at, random() % 16));
            break;
        case 4:  // cut the end off
            text.resize(at);
            break;
        case 5:  // swap two characters
            if (at + 1 < text.size())
                std::swap(text[at], text[random() % text.size()]);
            break;
        default:  // insert a character that is allowed almost anywhere
            text.insert(at, 1, L" x\t\n-.:_"[random() % 9]);
            break;
        }
    }
    return text;
}

TEST(Fuzz, MutatedDocumentsEndAsPromised)
{
    const unsigned seed = FromEnvironment(L"QUILLFORGE_FUZZ_SEED", kSuiteSeed);
    const unsigned count = FromEnvironment(L"QUILLFORGE_FUZZ_COUNT", kSuiteCount);
    OleSession ole;
    InstallTestCertificates();
    ControlModule module;
    ASSERT_TRUE(module.Loaded());
    const ComPtr<IDispatch> control = module.CreateControl();
    ASSERT_TRUE(SelectCertificate(control.get(), Rsa1024Certificate()));
    for (const std::wstring& document : Corpus()) {
        const SignOutcome outcome = WatchedSign(control.get(), document);
        ASSERT_TRUE(outcome.result) << Narrow(document);
        ASSERT_TRUE(KeptPromise(outcome, {}));
    }

    std::mt19937 random(seed);
    SignResults before = ResultsOf(control.get());
    unsigned signedCount = 0;
    for (unsigned i = 0; i < count; ++i) {
        const std::wstring text = Mutate(Corpus()[random() % Corpus().size()], random);
        const SignOutcome outcome = WatchedSign(control.get(), text);
        ASSERT_TRUE(KeptPromise(outcome, before)) << "seed " << seed << ", case " << i << ": " << Narrow(text);
        if (outcome.result)
            ++signedCount;
        before = outcome.after;
    }
    std::printf("fuzz: seed %u, %u cases, %u signed\n", seed, count, signedCount);
}

}  // namespace
