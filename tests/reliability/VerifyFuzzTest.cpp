// Signed documents, mutated, handed to Verify: every call ends, in FALSE with
// one of the sentences that Verify says and a report that agrees with it, or
// in TRUE. Every text that Verify holds valid is written out, named by the
// signers that the report names, and xmlsec1 must verify each of its
// signatures on the Linux side (verify-fuzz-output.py): a receiver's
// verifier refusing what Verify accepted is a fault of Verify.
//
// The suite runs a fixed seed and count. A longer run is the same program:
//   QUILLFORGE_VERIFY_FUZZ_COUNT=3000 QUILLFORGE_VERIFY_FUZZ_SEED=99
//     scripts/wine/run.sh <build>/bin/reliability_test.exe --gtest_filter='VerifyFuzz*'
// then ctest -R reliability_verify_fuzz_xmlsec1 over what it wrote.
#include "ControlTest.h"
#include "ControlVerifying.h"
#include "OutputDirectory.h"
#include "SignOutcome.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr unsigned kSuiteSeed = 20270104;
constexpr unsigned kSuiteCount = 1000;
// Far above what one Verify of these small texts takes; a hang ends the program.
constexpr unsigned long kVerifyReturnsWithinMs = 10000;

unsigned FromEnvironment(const wchar_t* name, unsigned fallback)
{
    const wchar_t* text = _wgetenv(name);
    return text && *text ? static_cast<unsigned>(std::wcstoul(text, nullptr, 10)) : fallback;
}

// A shape of signature that hosts make, and the document it signs.
struct SignedShape {
    const char* name;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> settings;
    const wchar_t* document;
};

const std::vector<SignedShape>& Shapes()
{
    static const std::vector<SignedShape> shapes = {
        {"whole-document",
         {},
         L"<invoice xmlns:p=\"urn:p\" n=\"7\"><p:total cur=\"EUR\">12.50</p:total>"
         L"<line n=\"1\">x &amp; y</line><!-- note --><line n=\"2\"/></invoice>"},
        {"by-id-exclusive-sha256",
         {{L"ReferenceUri", L"#D1"}, {L"Canonicalization", L"exc-c14n"}, {L"SignatureMethod", L"rsa-sha256"}},
         L"<env xmlns=\"urn:e\" xmlns:q=\"urn:q\"><data Id=\"D1\" q:kind=\"a\"><item>x</item><q:item/></data>"
         L"<other id=\"O1\">y</other></env>"},
        {"xades-bes",
         {{L"SignatureFormat", L"XAdES-BES"}, {L"SignatureMethod", L"rsa-sha256"}},
         L"<doc><item Id=\"I1\">x</item><item>z</item></doc>"},
        {"keyvalue-only", {{L"KeyInfoContent", L"KeyValue"}}, L"<order><line ID=\"L1\">5</line></order>"},
    };
    return shapes;
}

// The algorithms that Verify accepts, by kind: a URI swapped for another of
// its kind keeps the signature readable, and may keep it valid.
const std::vector<std::vector<std::wstring>>& AcceptedAlgorithms()
{
    static const std::vector<std::vector<std::wstring>> kinds = {
        {L"http://www.w3.org/TR/2001/REC-xml-c14n-20010315",
         L"http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments", L"http://www.w3.org/2006/12/xml-c14n11",
         L"http://www.w3.org/2006/12/xml-c14n11#WithComments", L"http://www.w3.org/2001/10/xml-exc-c14n#",
         L"http://www.w3.org/2001/10/xml-exc-c14n#WithComments"},
        {L"http://www.w3.org/2000/09/xmldsig#sha1", L"http://www.w3.org/2001/04/xmlenc#sha256",
         L"http://www.w3.org/2001/04/xmldsig-more#sha384", L"http://www.w3.org/2001/04/xmlenc#sha512"},
        {L"http://www.w3.org/2000/09/xmldsig#rsa-sha1", L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256",
         L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha384", L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512"},
    };
    return kinds;
}

constexpr wchar_t kBase64[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

size_t Pick(std::mt19937& random, size_t count)
{
    return count == 0 ? 0 : random() % count;
}

// Where each occurrence of `what` starts.
std::vector<size_t> Occurrences(const std::wstring& text, const std::wstring& what)
{
    std::vector<size_t> found;
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1))
        found.push_back(at);
    return found;
}

// The span [start, end) of one element whose start tag begins with `open`
// (for example L"<Reference"), chosen at random; false when there is none.
bool PickElement(const std::wstring& text, const std::wstring& name, std::mt19937& random, size_t& start, size_t& end)
{
    std::vector<size_t> starts;
    for (size_t at : Occurrences(text, L"<" + name)) {
        const wchar_t next = at + name.size() + 1 < text.size() ? text[at + name.size() + 1] : L'\0';
        if (next == L' ' || next == L'>' || next == L'/')
            starts.push_back(at);
    }
    if (starts.empty())
        return false;
    start = starts[Pick(random, starts.size())];
    const size_t close = text.find(L"</" + name + L">", start);
    const size_t tagEnd = text.find(L'>', start);
    if (tagEnd != std::wstring::npos && text[tagEnd - 1] == L'/')
        end = tagEnd + 1;
    else if (close != std::wstring::npos)
        end = close + name.size() + 3;
    else
        return false;
    return true;
}

// The content [start, end) of one element of that name, chosen at random.
bool PickContent(const std::wstring& text, const std::wstring& name, std::mt19937& random, size_t& start, size_t& end)
{
    size_t element = 0;
    size_t elementEnd = 0;
    if (!PickElement(text, name, random, element, elementEnd))
        return false;
    start = text.find(L'>', element) + 1;
    end = elementEnd - name.size() - 3;
    return start <= end && text[start - 2] != L'/';
}

// Just after a random tag: where an element, a comment or text may stand.
size_t TagBoundary(const std::wstring& text, std::mt19937& random)
{
    const std::vector<size_t> ends = Occurrences(text, L">");
    return ends.empty() ? 0 : ends[Pick(random, ends.size())] + 1;
}

std::wstring AnyDsigElement(std::mt19937& random)
{
    static const wchar_t* const kNames[] = {L"SignedInfo",      L"Reference", L"Transforms",  L"Transform",
                                            L"DigestValue",     L"KeyInfo",   L"X509Data",    L"SignatureValue",
                                            L"X509Certificate", L"KeyValue",  L"RSAKeyValue", L"Object"};
    return kNames[Pick(random, std::size(kNames))];
}

// One edit; some know the parts of a signature, the others know nothing.
void MutateOnce(std::wstring& text, const std::wstring& signedId, std::mt19937& random)
{
    size_t start = 0;
    size_t end = 0;
    const size_t at = Pick(random, text.size() + 1);
    switch (random() % 20) {
    case 0:  // a character replaced by any
        if (at < text.size())
            text[at] = static_cast<wchar_t>(1 + random() % 0xD7FF);
        break;
    case 1:  // a character replaced by a printable one
        if (at < text.size())
            text[at] = static_cast<wchar_t>(0x20 + random() % 0x5F);
        break;
    case 2:  // a run deleted
        text.erase(at, 1 + random() % 6);
        break;
    case 3:  // a character inserted
        text.insert(at, 1, L" \n<>&\"'=/:x#"[Pick(random, 13)]);
        break;
    case 4:  // a digit or letter of a DigestValue changed
    case 5:
        if (PickContent(text, L"DigestValue", random, start, end) && end > start)
            text[start + Pick(random, end - start)] = kBase64[Pick(random, 64)];
        break;
    case 6:  // a Reference dropped
        if (PickElement(text, L"Reference", random, start, end))
            text.erase(start, end - start);
        break;
    case 7:  // a Reference duplicated
        if (PickElement(text, L"Reference", random, start, end))
            text.insert(end, text.substr(start, end - start));
        break;
    case 8:  // the Signature moved
        if (PickElement(text, L"Signature", random, start, end)) {
            const std::wstring signature = text.substr(start, end - start);
            text.erase(start, end - start);
            text.insert(TagBoundary(text, random), signature);
        }
        break;
    case 9:  // the Signature duplicated elsewhere
        if (PickElement(text, L"Signature", random, start, end))
            text.insert(TagBoundary(text, random), text.substr(start, end - start));
        break;
    case 10: {  // white space inside base64
        static const wchar_t* const kValues[] = {L"DigestValue", L"SignatureValue", L"X509Certificate", L"Modulus",
                                                 L"Exponent"};
        static const wchar_t* const kSpaces[] = {L" ", L"\n", L"\r\n", L"\t", L"&#13;", L"&#x20;"};
        if (PickContent(text, kValues[Pick(random, std::size(kValues))], random, start, end))
            text.insert(start + Pick(random, end - start + 1), kSpaces[Pick(random, std::size(kSpaces))]);
        break;
    }
    case 11: {  // the signature's elements given a prefix
        if (PickElement(text, L"Signature", random, start, end)) {
            std::wstring signature = text.substr(start, end - start);
            signature = std::regex_replace(signature, std::wregex(L"<(/?)([A-Za-z][\\w.-]*)([ />])"), L"<$1ds:$2$3");
            signature = std::regex_replace(signature, std::wregex(L"xmlns=\"http://www.w3.org/2000/09/xmldsig#\""),
                                           L"xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"");
            text.replace(start, end - start, signature);
        }
        break;
    }
    case 12: {  // a prefix of the document renamed everywhere
        const std::vector<size_t> declarations = Occurrences(text, L"xmlns:");
        if (!declarations.empty()) {
            const size_t from = declarations[Pick(random, declarations.size())] + 6;
            const std::wstring prefix = text.substr(from, text.find(L'=', from) - from);
            text = std::regex_replace(text, std::wregex(L"([<\\s/])" + prefix + L":"), L"$1r:");
            text = std::regex_replace(text, std::wregex(L"xmlns:" + prefix + L"="), L"xmlns:r=");
        }
        break;
    }
    case 13: {  // an attribute added to the signed element (the root for the whole document)
        std::wsmatch tag;
        const std::wregex wanted(signedId.empty() ? std::wstring(L"<[A-Za-z][^ />]*")
                                                  : L"<[A-Za-z][^ />]*(?=[^<>]*\\bI[Dd]=\"" + signedId + L"\")");
        if (std::regex_search(text, tag, wanted))
            text.insert(static_cast<size_t>(tag.position(0) + tag.length(0)),
                        random() % 2 ? L" added=\"1\"" : L" xmlns:n=\"urn:n\" n:added=\"1\"");
        break;
    }
    case 14:  // the signed Id carried once more
        if (!signedId.empty())
            text.insert(TagBoundary(text, random), L"<copy Id=\"" + signedId + L"\">x</copy>");
        break;
    case 15:  // a comment or a processing instruction
        text.insert(TagBoundary(text, random), random() % 2 ? L"<!-- c -->" : L"<?pi x?>");
        break;
    case 16: {  // an Algorithm swapped for another accepted one of its kind
        const std::vector<size_t> algorithms = Occurrences(text, L"Algorithm=\"");
        if (algorithms.empty())
            break;
        start = algorithms[Pick(random, algorithms.size())] + 11;
        end = text.find(L'"', start);
        const std::wstring uri = text.substr(start, end - start);
        for (const std::vector<std::wstring>& kind : AcceptedAlgorithms())
            for (const std::wstring& known : kind)
                if (known == uri)
                    text.replace(start, end - start, kind[Pick(random, kind.size())]);
        break;
    }
    case 17:  // a character written as a reference, or the quotes of a URI changed
        if (at < text.size() && std::iswalnum(text[at]))
            text.replace(at, 1, L"&#" + std::to_wstring(static_cast<unsigned>(text[at])) + L";");
        else
            text = std::regex_replace(text, std::wregex(L"URI=\"([^\"]*)\""), L"URI='$1'",
                                      std::regex_constants::format_first_only);
        break;
    case 18: {  // an element of the signature dropped or doubled
        if (PickElement(text, AnyDsigElement(random), random, start, end)) {
            if (random() % 2)
                text.erase(start, end - start);
            else
                text.insert(end, text.substr(start, end - start));
        }
        break;
    }
    default:  // white space between two tags
        text.insert(TagBoundary(text, random), random() % 2 ? L"\n" : L" ");
        break;
    }
}

std::wstring Mutate(std::wstring text, const std::wstring& signedId, std::mt19937& random)
{
    const int edits = 1 + static_cast<int>(random() % 3 == 0);
    for (int e = 0; e < edits; ++e)
        MutateOnce(text, signedId, random);
    return text;
}

// The sentence's form: quoted names and numbers left out, for the figures.
std::string FormOf(const std::wstring& sentence)
{
    std::wstring form = std::regex_replace(sentence, std::wregex(L"'[^']*'"), L"'...'");
    form = std::regex_replace(form, std::wregex(L"[0-9]+"), L"N");
    return Narrow(form);
}

// The report's lines, without the empty one after the last line's end.
std::vector<std::vector<std::wstring>> Lines(const std::wstring& report)
{
    std::vector<std::vector<std::wstring>> lines = ReportLines(report);
    if (!lines.empty() && lines.back() == std::vector<std::wstring>{L""})
        lines.pop_back();
    return lines;
}

// FALSE ends in one of the sentences that Verify says, with a report that
// agrees: the signature it names is the first invalid line, for that reason.
::testing::AssertionResult KnownRefusal(const VerifyOutcome& outcome)
{
    static const std::wregex kInvalid(L"Signature ([1-9][0-9]*) is invalid: (.+)\\.");
    static const std::wregex kRelative(
        L"The document declares a relative namespace URI \\('.*'\\), which Canonical XML cannot sign\\.");
    const std::wstring& error = outcome.lastError;
    const auto lines = Lines(outcome.report);
    if (error == L"Error parsing XML document!" || std::regex_match(error, kRelative)) {
        if (lines.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "a report beside a refused text: " << Narrow(outcome.report);
    }
    if (error == L"The document holds no signature.")
        return lines.empty() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "a report";
    std::wsmatch parts;
    if (!std::regex_match(error, parts, kInvalid))
        return ::testing::AssertionFailure() << "an unknown sentence: '" << Narrow(error) << "'";
    const size_t number = std::wcstoul(parts[1].str().c_str(), nullptr, 10);
    if (number > lines.size() || lines[number - 1].size() < 3 || lines[number - 1][1] != L"invalid" ||
        lines[number - 1][2] != parts[2].str())
        return ::testing::AssertionFailure() << "the report does not say so: " << Narrow(outcome.report);
    for (size_t i = 0; i + 1 < number; ++i)
        if (lines[i].size() < 2 || lines[i][1] != L"valid")
            return ::testing::AssertionFailure() << "an earlier signature is invalid: " << Narrow(outcome.report);
    return ::testing::AssertionSuccess();
}

// TRUE: every line valid, each naming its signer by the certificate's
// thumbprint (a test certificate, or one that the text carries), or by none
// where KeyValue gave the key: the signers in order, joined by '_'.
::testing::AssertionResult NamedSigners(const VerifyOutcome& outcome, std::wstring& signers)
{
    static const std::wregex kThumbprint(L"[0-9A-F]{40}");
    const auto lines = Lines(outcome.report);
    if (!outcome.lastError.empty() || lines.empty())
        return ::testing::AssertionFailure()
               << "TRUE with '" << Narrow(outcome.lastError) << "', report " << Narrow(outcome.report);
    signers.clear();
    for (const auto& line : lines) {
        if (line.size() < 5 || line[1] != L"valid" || (!line[4].empty() && !std::regex_match(line[4], kThumbprint)))
            return ::testing::AssertionFailure() << "TRUE with the report " << Narrow(outcome.report);
        signers += (signers.empty() ? L"" : L"_") + (line[4].empty() ? std::wstring(L"keyvalue") : line[4]);
    }
    return ::testing::AssertionSuccess();
}

// Last run's files go: what the Linux side checks is this run's.
void EmptyDirectory(const std::wstring& path)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((path + L"/*.xml").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do
        DeleteFileW((path + L"/" + found.cFileName).c_str());
    while (FindNextFileW(search, &found));
    FindClose(search);
}

class VerifyFuzz : public SigningControlTest {};

TEST_F(VerifyFuzz, MutatedSignaturesEndInAKnownSentenceAndTrueIsWritten)
{
    const unsigned seed = FromEnvironment(L"QUILLFORGE_VERIFY_FUZZ_SEED", kSuiteSeed);
    const unsigned count = FromEnvironment(L"QUILLFORGE_VERIFY_FUZZ_COUNT", kSuiteCount);
    const OutputDirectory output(RELIABILITY_VERIFY_FUZZ_OUTPUT_DIR);
    EmptyDirectory(output.Path());

    struct Signed {
        std::string shape;
        std::wstring text;
        std::wstring signedId;
    };
    std::vector<Signed> originals;
    for (const SignedShape& shape : Shapes()) {
        const ComPtr<IDispatch> signer = m_module.CreateControl();
        ASSERT_TRUE(SelectCertificate(signer.get(), Rsa2048Certificate()));
        for (const auto& [name, value] : shape.settings)
            ASSERT_EQ(PutProperty(signer.get(), name, *StringValue(value).get()), S_OK) << shape.name;
        ASSERT_TRUE(SignText(signer.get(), shape.document)) << shape.name;
        std::wstring id;
        for (const auto& [name, value] : shape.settings)
            if (std::wstring(name) == L"ReferenceUri")
                id = value + 1;
        originals.push_back({shape.name, ResultsOf(signer.get()).signedXml, id});
    }

    // The verifying control holds the signer's certificate, as a receiver
    // that checks a known sender does; trust is another matter.
    ASSERT_TRUE(SelectCertificate(m_control.get(), Rsa2048Certificate()));
    ASSERT_EQ(PutProperty(m_control.get(), L"ShowErrors", *BoolValue(false).get()), S_OK);
    ASSERT_EQ(PutProperty(m_control.get(), L"VerifyTrust", *BoolValue(false).get()), S_OK);

    std::map<std::string, unsigned> refusals;
    unsigned valid = 0;
    const auto check = [&](const std::wstring& text, const std::string& name) {
        const VerifyOutcome outcome = WatchedVerify(m_control.get(), text, kVerifyReturnsWithinMs);
        ASSERT_EQ(outcome.hr, S_OK) << name;
        ASSERT_TRUE(outcome.boxes.empty()) << name << ": " << Describe(outcome.boxes);
        if (!outcome.result) {
            ASSERT_TRUE(KnownRefusal(outcome)) << name << ": " << Narrow(text);
            ++refusals[FormOf(outcome.lastError)];
            return;
        }
        std::wstring signers;
        ASSERT_TRUE(NamedSigners(outcome, signers)) << name << ": " << Narrow(text);
        output.Write(std::wstring(name.begin(), name.end()) + L"." + signers + L".xml", text);
        ++valid;
    };
    for (const Signed& original : originals) {
        const VerifyOutcome outcome = WatchedVerify(m_control.get(), original.text, kVerifyReturnsWithinMs);
        ASSERT_TRUE(outcome.result) << original.shape << ": " << Narrow(outcome.lastError);
        check(original.text, original.shape + "-unchanged");
        ASSERT_FALSE(HasFatalFailure());
    }

    std::mt19937 random(seed);
    for (unsigned i = 0; i < count; ++i) {
        const Signed& original = originals[Pick(random, originals.size())];
        const std::wstring text = Mutate(original.text, original.signedId, random);
        char name[96];
        std::snprintf(name, sizeof(name), "%s-seed%u-case%u", original.shape.c_str(), seed, i);
        check(text, name);
        ASSERT_FALSE(HasFatalFailure()) << "seed " << seed << ", case " << i;
    }
    std::printf("verify fuzz: seed %u, %u mutations, %u TRUE (with the %zu unchanged)\n", seed, count, valid,
                originals.size());
    for (const auto& [form, times] : refusals)
        std::printf("  %5u  %s\n", times, form.c_str());
}

}  // namespace
