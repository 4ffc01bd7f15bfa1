// Signed texts that a host may be handed to check, however hostile: every
// refused algorithm, URI, transform, limit and broken part ends in FALSE with
// its one message (a box, or LastError only with ShowErrors off), and
// nothing outside the text is fetched or read: a loopback listener sees no
// connection, a file that the references name keeps its last access.
//
// Most rows are a document that the control signed, edited; the rows whose
// part the signer never writes (XSLT and XPath transforms, HMAC, KeyName,
// RetrievalMethod) carry hand-written elements, and their signature value is
// left as it was: the refusal comes before any signature is checked.
#include "ControlTest.h"
#include "ControlVerifying.h"
#include "LocalListener.h"
#include "SignOutcome.h"
#include "TestCertificates.h"
#include "XmlTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Several edits use pieces of this text as anchors: `#I1` is the signed reference, `>x<` is where
// characters are slipped in, and `<doc>` is where a namespace is declared. Change it and those
// rows must change too. It holds no Signature, so it also serves unedited as the row that expects
// kNoSignature.
constexpr wchar_t kDocument[] = L"<doc><item Id=\"I1\">x</item></doc>";
// Expected for empty or cut-off text, and also for the lone surrogate, the entity expansion and
// the external entity: those rows end in the parser, before any signature is looked at.
constexpr wchar_t kParseError[] = L"Error parsing XML document!";
constexpr wchar_t kNoSignature[] = L"The document holds no signature.";
constexpr wchar_t kNoKey[] = L"Signature 1 carries no key: select the signer's certificate before Verify.";
// Rows expecting this message change something inside SignedInfo but break no other rule. Getting
// this text and not a refusal shows that the earlier checks let the row through, which is how the
// rows at a limit prove that the limit itself is accepted.
constexpr wchar_t kBadValue[] = L"Signature 1 is invalid: the signature value does not verify with the signer's key.";
// This and the next two constants are search strings, so they must match the signer's output
// character for character, including attribute order, quotes and the self-closing form. If the
// signer writes them differently, Replaced reports it.
constexpr wchar_t kRsaSha1Method[] = L"<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>";
constexpr wchar_t kSha1Digest[] = L"<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>";
constexpr wchar_t kEnveloped[] = L"<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>";
// Far above what one Verify of these small texts takes; a hang ends the program.
constexpr unsigned long kVerifyReturnsWithinMs = 10000;

// Adds the common start and the closing period, so reasons are passed without one. The tests
// compare whole messages for equality, so a single changed character in the control's wording
// fails the row.
std::wstring Invalid(const std::wstring& reason)
{
    return L"Signature 1 is invalid: " + reason + L".";
}

// For example, `digest method` and `urn:example:digest` give "Signature 1 is invalid: the digest
// method 'urn:example:digest' is refused."
std::wstring Refused(const wchar_t* what, const std::wstring& uri)
{
    return Invalid(std::wstring(L"the ") + what + L" '" + uri + L"' is refused");
}

// The name is expected as it is written in the text, prefix included: the row with an element of
// another namespace expects `x:e`.
std::wstring Misplaced(const std::wstring& name)
{
    return Invalid(L"the signature has an element '" + name +
                   L"' where only one KeyInfo and then Objects may follow its SignatureValue");
}

std::wstring Outside(const std::wstring& uri)
{
    return Invalid(L"reference '" + uri + L"' points outside the document");
}

// Changes the first occurrence and leaves later ones alone. When the anchor is missing, the
// failure is recorded without stopping the test and the text comes back unedited, so a row whose
// edit did not happen cannot pass unnoticed.
std::wstring Replaced(const std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    const size_t at = text.find(from);
    if (at == std::wstring::npos) {
        ADD_FAILURE() << "the text holds no " << Narrow(from);
        return text;
    }
    return text.substr(0, at) + to + text.substr(at + from.size());
}

// The text with the first element of that name (without attributes) given new content.
std::wstring WithContent(const std::wstring& text, const std::wstring& name, const std::wstring& content)
{
    const size_t start = text.find(L"<" + name + L">");
    // The search for the end tag begins at the start tag, so an earlier end tag is not picked up.
    // If the start tag was not found, this search begins at npos and fails as well, and one check
    // covers both.
    const size_t end = text.find(L"</" + name + L">", start);
    if (start == std::wstring::npos || end == std::wstring::npos) {
        ADD_FAILURE() << "the text holds no " << Narrow(name);
        return text;
    }
    // The 2 stands for the angle brackets of the start tag: for `DigestValue`, 11 + 2 = 13
    // characters are kept from start. The old end tag stays, because the tail begins at it.
    return text.substr(0, start + name.size() + 2) + content + text.substr(end);
}

// The first element of that name (an exact start tag), whole.
std::wstring ElementOf(const std::wstring& text, const std::wstring& startTag, const std::wstring& name)
{
    const size_t start = text.find(startTag);
    const size_t end = text.find(L"</" + name + L">", start);
    if (start == std::wstring::npos || end == std::wstring::npos) {
        ADD_FAILURE() << "the text holds no " << Narrow(startTag);
        return {};
    }
    // The 3 counts the characters `</` and `>` around the name in the end tag, so the result runs
    // through its closing bracket.
    return text.substr(start, end + name.size() + 3 - start);
}

// Gives empty text for a count of zero. Replacing an element by Times(element, 31) leaves 31 in
// total, not 31 more, because the original is what gets replaced.
std::wstring Times(const std::wstring& text, int count)
{
    std::wstring repeated;
    for (int i = 0; i < count; ++i)
        repeated += text;
    return repeated;
}

// A file that references name: a read moves its last access (set far in the
// past, so that a relatime mount moves it too); an open alone does not.
class NeverReadFile {
public:
    NeverReadFile()
    {
        // The result is not checked, since the directory may already exist. If it could not be
        // made, the file cannot be created below and m_ready stays false, which SetUp asserts on.
        CreateDirectoryW(RELIABILITY_NEVER_READ_DIR, nullptr);
        m_path = std::wstring(RELIABILITY_NEVER_READ_DIR) + L"/doc.xml";
        const HANDLE file =
            CreateFileW(m_path.c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return;
        // The same document as kDocument, with an item of the same Id, so a reference resolved to
        // this file would find a real target there.
        const char content[] = "<doc><item Id=\"I1\">x</item></doc>";
        DWORD written = 0;
        // The size leaves out the terminating NUL: 33 bytes go to the file.
        WriteFile(file, content, sizeof(content) - 1, &written, nullptr);
        // The third field is the day of the week, which SystemTimeToFileTime ignores; the fourth
        // is the day of the month.
        const SYSTEMTIME past{2001, 1, 1, 1, 0, 0, 0, 0};
        SystemTimeToFileTime(&past, &m_past);
        // Only the last access is set; the null arguments leave the creation and write times as
        // they are. This comes after the write so that the write cannot disturb the time, and
        // m_ready also requires that the whole content arrived.
        m_ready = SetFileTime(file, nullptr, &m_past, nullptr) != FALSE && written == sizeof(content) - 1;
        CloseHandle(file);
    }
    ~NeverReadFile() { DeleteFileW(m_path.c_str()); }
    NeverReadFile(const NeverReadFile&) = delete;
    NeverReadFile& operator=(const NeverReadFile&) = delete;

    bool Ready() const { return m_ready; }
    // Any difference from the time that was set counts as a read. The time is never set back, so
    // after one read every later call answers false: in a run with several failures, the first
    // failing row is the one to look at.
    bool Unread() const
    {
        const FILETIME access = LastAccess();
        return CompareFileTime(&m_past, &access) == 0;
    }
    std::wstring Url() const { return L"file:///" + m_path; }
    // What the test itself reads, to show that a read is seen.
    void Read() const
    {
        // An existing file is required here, and sharing for reading is allowed. The 16-byte
        // buffer holds only the start of the file, which is enough, because a partial read is
        // still a read.
        const HANDLE file =
            CreateFileW(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        char buffer[16];
        DWORD read = 0;
        ReadFile(file, buffer, sizeof(buffer), &read, nullptr);
        CloseHandle(file);
    }

private:
    FILETIME LastAccess() const
    {
        // Asks for attributes without opening the content, so the check is not itself a read. If
        // the call fails, the zeroed time differs from m_past and Unread answers false, so a
        // vanished file shows up as a failure.
        WIN32_FILE_ATTRIBUTE_DATA data{};
        GetFileAttributesExW(m_path.c_str(), GetFileExInfoStandard, &data);
        return data.ftLastAccessTime;
    }

    std::wstring m_path;
    FILETIME m_past{};
    bool m_ready = false;
};

struct HostileVerifyCase {
    std::string name;
    std::wstring xml;
    std::wstring message;  // LastError and the box; empty: Verify is TRUE
    // Defaults to true so that rows leave it out unless they need the control without a
    // certificate.
    bool selected = true;  // the verifying control holds the signer's certificate
};

// Signs one document once per test, then derives the texts to verify by editing that signed
// result. Two controls do the verifying: m_control, which signed and still holds the certificate,
// and m_unselected, which never had one selected.
class HostileVerify : public SigningControlTest {
protected:
    void SetUp() override
    {
        SigningControlTest::SetUp();
        // A failed ASSERT in the base class returns only from the base SetUp, so without this
        // check the code below would go on with a control that may not exist.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_listener.Listening());
        ASSERT_TRUE(m_file.Ready());
        ASSERT_TRUE(SelectCertificate(m_control.get(), Rsa2048Certificate()));
        // Signs just the item and not the whole document, so parts outside it can be changed
        // without spoiling the digest.
        ASSERT_EQ(PutProperty(m_control.get(), L"ReferenceUri", *StringValue(L"#I1").get()), S_OK);
        ASSERT_TRUE(SignText(m_control.get(), kDocument));
        // Kept as the state to compare with after each Verify: checking a text must not change the
        // results of the last signing.
        m_results = ResultsOf(m_control.get());
        m_signed = m_results.signedXml;
        m_unselected = m_module.CreateControl();
        ASSERT_TRUE(m_unselected);
        for (IDispatch* control : {m_control.get(), m_unselected.get()})
            ASSERT_EQ(PutProperty(control, L"VerifyTrust", *BoolValue(false).get()), S_OK);
        // The relative references resolve, if anything resolved them, to the file.
        GetCurrentDirectoryW(MAX_PATH, m_directory);
        // Comes after the current directory has been saved, because TearDown goes back to it. With
        // this directory current, the bare name `doc.xml` would reach the watched file if anything
        // opened it.
        ASSERT_TRUE(SetCurrentDirectoryW(RELIABILITY_NEVER_READ_DIR));
    }
    void TearDown() override { SetCurrentDirectoryW(m_directory); }

    std::wstring Edited(const std::wstring& from, const std::wstring& to) const
    {
        return Replaced(m_signed, from, to);
    }
    // Changes the URI alone; the transforms and the digest stay those of the item. The rows using
    // it expect a refusal of the URI itself, so the digest that no longer fits plays no part.
    std::wstring WithReference(const std::wstring& uri) const
    {
        return Edited(L"URI=\"#I1\"", L"URI=\"" + uri + L"\"");
    }
    std::wstring WithTransform(const std::wstring& transform) const
    {
        // The new transform goes directly after the enveloped-signature one, and whatever the
        // signer wrote after that follows it.
        return Edited(kEnveloped, std::wstring(kEnveloped) + transform);
    }
    // Swaps the whole KeyInfo. SignedInfo does not cover it and the enveloped-signature transform
    // leaves the Signature out of the digest, so the signature still holds: with a certificate
    // selected such a row can expect TRUE, without one kNoKey.
    std::wstring WithKeyInfo(const std::wstring& content) const
    {
        return Replaced(m_signed, ElementOf(m_signed, L"<KeyInfo>", L"KeyInfo"),
                        L"<KeyInfo>" + content + L"</KeyInfo>");
    }

    // Call it after SetUp, since the rows are built from m_signed and from the addresses of the
    // live listener and file. The same values go into the text and into the expected message, so
    // the two cannot drift apart.
    std::vector<HostileVerifyCase> Cases()
    {
        const std::wstring reference = ElementOf(m_signed, L"<Reference URI=\"#I1\">", L"Reference");
        const std::wstring signatureValue = ElementOf(m_signed, L"<SignatureValue>", L"SignatureValue");
        const std::wstring keyInfo = ElementOf(m_signed, L"<KeyInfo>", L"KeyInfo");
        // Strips the tags: 16 characters for the start tag and 17 for the end tag, 33 together.
        // The half-length row takes 172 of the base64 characters, which is 43 groups of 4 giving 3
        // bytes each, hence the 129 bytes in its message.
        const std::wstring value = signatureValue.substr(16, signatureValue.size() - 33);
        const std::wstring fileUrl = m_file.Url();
        // Begins with the quote that closes the URI attribute, so it is appended straight after an
        // address inside an opened `URI="`.
        const std::wstring retrieval = L"\" Type=\"http://www.w3.org/2000/09/xmldsig#X509Data\"/>";
        // The subject is inserted without escaping, so it must hold no `&` or `<`.
        const std::wstring keyName = L"<KeyName>" + Rsa2048Certificate().subject + L"</KeyName>";
        const std::wstring xslt = L"http://www.w3.org/TR/1999/REC-xslt-19991116";
        const std::wstring xpath = L"http://www.w3.org/TR/1999/REC-xpath-19991116";
        const std::wstring filter2 = L"http://www.w3.org/2002/06/xmldsig-filter2";
        // The optional content becomes a child of SignatureMethod, as the truncated HMAC row
        // needs. Without it the element is an empty start and end tag pair, which XML treats like
        // the self-closing form.
        const auto method = [this](const std::wstring& uri, const std::wstring& content = L"") {
            return Edited(kRsaSha1Method,
                          L"<SignatureMethod Algorithm=\"" + uri + L"\">" + content + L"</SignatureMethod>");
        };
        // The argument counts enveloped-signature transforms, not all of them. The signer writes
        // one more beside it, so 5 here makes the 6 that are refused and 4 makes the 5 that are
        // accepted.
        const auto transforms = [this](int enveloped) { return Edited(kEnveloped, Times(kEnveloped, enveloped)); };
        // Each row gives name, text and message, then false if no certificate is selected. Rows
        // with an empty message expect TRUE, so they may change only what the signature does not
        // cover: KeyInfo, added Objects, or a DOCTYPE in front. The DOCTYPE rows rely on the
        // signed text starting without an XML declaration, which may stand only at the very
        // beginning. A new row for a limit should come as a pair, one past it and one exactly on
        // it.
        return {
            // Algorithms.
            {"HMAC-SHA1 cut to 8 bits (CVE-2009-0217)",
             method(L"http://www.w3.org/2000/09/xmldsig#hmac-sha1", L"<HMACOutputLength>8</HMACOutputLength>"),
             Refused(L"signature method", L"http://www.w3.org/2000/09/xmldsig#hmac-sha1")},
            {"HMAC-SHA256", method(L"http://www.w3.org/2001/04/xmldsig-more#hmac-sha256"),
             Refused(L"signature method", L"http://www.w3.org/2001/04/xmldsig-more#hmac-sha256")},
            {"RSA-MD5", method(L"http://www.w3.org/2001/04/xmldsig-more#rsa-md5"),
             Refused(L"signature method", L"http://www.w3.org/2001/04/xmldsig-more#rsa-md5")},
            {"DSA-SHA1", method(L"http://www.w3.org/2000/09/xmldsig#dsa-sha1"),
             Refused(L"signature method", L"http://www.w3.org/2000/09/xmldsig#dsa-sha1")},
            {"an unknown signature method", method(L"urn:example:signature-method"),
             Refused(L"signature method", L"urn:example:signature-method")},
            {"XSLT as the canonicalization",
             Edited(L"<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>",
                    L"<CanonicalizationMethod Algorithm=\"" + xslt + L"\"/>"),
             Refused(L"canonicalization method", xslt)},
            {"MD5 digest",
             Edited(kSha1Digest, L"<DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#md5\"/>"),
             Refused(L"digest method", L"http://www.w3.org/2001/04/xmldsig-more#md5")},
            {"an unknown digest", Edited(kSha1Digest, L"<DigestMethod Algorithm=\"urn:example:digest\"/>"),
             Refused(L"digest method", L"urn:example:digest")},
            {"a 512-bit RSA key in KeyValue",
             WithKeyInfo(
                 L"<KeyValue><RSAKeyValue><Modulus>xwECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygp"
                 L"KissLS4vMDEyMzQ1Njc4OTo7PD0+NQ==</Modulus><Exponent>AQAB</Exponent></RSAKeyValue></KeyValue>"),
             Invalid(L"the signer's key is refused: an RSA key of 512 bits, under the 1024 that are accepted")},
            // URIs: nothing is fetched or read.
            {"http to the loopback listener", WithReference(m_listener.Url(L"x")), Outside(m_listener.Url(L"x"))},
            {"network path to the loopback listener", WithReference(m_listener.Url(L"x").substr(5)),
             Outside(m_listener.Url(L"x").substr(5))},
            {"file URL of a file that exists", WithReference(fileUrl), Outside(fileUrl)},
            {"relative file URL", WithReference(L"file:doc.xml"), Outside(L"file:doc.xml")},
            {"bare relative name", WithReference(L"doc.xml"), Outside(L"doc.xml")},
            {"an XPointer other than the two", WithReference(L"#xpointer(//*)"),
             Invalid(L"reference '#xpointer(//*)' is neither an Id nor an accepted XPointer")},
            {"a reference without URI", Edited(L"<Reference URI=\"#I1\">", L"<Reference>"),
             Invalid(L"a reference has no URI, so it names nothing in the document")},
            // A Manifest's references are data that the signature covers, never followed.
            {"a reference to a Manifest that names the listener",
             Replaced(Edited(L"URI=\"#I1\">", L"URI=\"#M\" Type=\"http://www.w3.org/2000/09/xmldsig#Manifest\">"),
                      L"</Signature>",
                      L"<Object><Manifest Id=\"M\"><Reference URI=\"" + m_listener.Url(L"manifest") + L"\">" +
                          kSha1Digest +
                          L"<DigestValue>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</DigestValue></Reference>"
                          L"</Manifest></Object></Signature>"),
             kBadValue},
            // Transforms.
            {"XSLT that fetches",
             WithTransform(L"<Transform Algorithm=\"" + xslt +
                           L"\"><xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" version=\"1.0\">"
                           L"<xsl:template match=\"/\"><xsl:copy-of select=\"document('" +
                           m_listener.Url(L"xslt") + L"')\"/></xsl:template></xsl:stylesheet></Transform>"),
             Refused(L"transform", xslt)},
            {"XPath filter",
             WithTransform(L"<Transform Algorithm=\"" + xpath +
                           L"\"><XPath>count(//. | //@* | //namespace::*) &gt; 0</XPath></Transform>"),
             Refused(L"transform", xpath)},
            {"XPath Filter 2.0",
             WithTransform(L"<Transform Algorithm=\"" + filter2 + L"\"><XPath xmlns=\"" + filter2 +
                           L"\" Filter=\"intersect\">//item</XPath></Transform>"),
             Refused(L"transform", filter2)},
            {"an unknown transform", WithTransform(L"<Transform Algorithm=\"urn:example:transform\"/>"),
             Refused(L"transform", L"urn:example:transform")},
            // Limits: one past is refused as such, the limit itself is checked through to the signature value.
            {"31 references", Edited(reference, Times(reference, 31)),
             Invalid(L"the signature has more than 30 references")},
            {"30 references", Edited(reference, Times(reference, 30)), kBadValue},
            {"6 transforms on one reference", transforms(5), Invalid(L"reference '#I1' has more than 5 transforms")},
            {"5 transforms on one reference", transforms(4), kBadValue},
            // KeyInfo: nothing named is looked up; without a key, the selected certificate or the message.
            {"RetrievalMethod to the listener, certificate selected",
             WithKeyInfo(L"<RetrievalMethod URI=\"" + m_listener.Url(L"key") + retrieval), L""},
            {"RetrievalMethod to the listener, none selected",
             WithKeyInfo(L"<RetrievalMethod URI=\"" + m_listener.Url(L"key") + retrieval), kNoKey, false},
            {"RetrievalMethod to the file, none selected",
             WithKeyInfo(L"<RetrievalMethod URI=\"" + fileUrl + retrieval), kNoKey, false},
            {"KeyName of a certificate in the store, certificate selected", WithKeyInfo(keyName), L""},
            {"KeyName of a certificate in the store, none selected", WithKeyInfo(keyName), kNoKey, false},
            // Broken structure.
            {"no SignatureValue", Edited(signatureValue, L""), Invalid(L"the signature has no SignatureValue")},
            // Only Objects follow SignatureValue and one KeyInfo: the library
            // would read a second KeyInfo as it loads, and which one gives the key is no one's guess.
            {"a second KeyInfo", Edited(L"</KeyInfo>", L"</KeyInfo>" + keyInfo), Misplaced(L"KeyInfo")},
            {"a second KeyInfo with RetrievalMethod to the listener",
             Edited(L"</KeyInfo>", L"</KeyInfo><KeyInfo><RetrievalMethod URI=\"" + m_listener.Url(L"second") +
                                       retrieval + L"</KeyInfo>"),
             Misplaced(L"KeyInfo")},
            {"KeyInfo after an Object", Edited(keyInfo, L"<Object>o</Object>" + keyInfo), Misplaced(L"KeyInfo")},
            {"a second SignatureValue", Edited(signatureValue, signatureValue + signatureValue),
             Misplaced(L"SignatureValue")},
            {"an element of another namespace after KeyInfo",
             Edited(L"</KeyInfo>", L"</KeyInfo><x:e xmlns:x=\"urn:x\"/>"), Misplaced(L"x:e")},
            {"Objects after KeyInfo", Edited(L"</KeyInfo>", L"</KeyInfo><Object>o</Object><Object/>"), L""},
            {"no SignedInfo", Edited(ElementOf(m_signed, L"<SignedInfo>", L"SignedInfo"), L""),
             Invalid(L"the signature has no SignedInfo")},
            {"broken base64 in SignatureValue", WithContent(m_signed, L"SignatureValue", L"*not base64*"),
             Invalid(L"the signature value is not base64")},
            {"broken base64 in DigestValue", WithContent(m_signed, L"DigestValue", L"*not base64*"),
             Invalid(L"reference '#I1''s DigestValue is not base64")},
            {"a signature value of half the length", WithContent(m_signed, L"SignatureValue", value.substr(0, 172)),
             Invalid(L"the signature value is 129 bytes long, not the 256 of the signer's key")},
            {"a reference to an Id that is nowhere", WithReference(L"#nowhere"),
             Invalid(L"reference '#nowhere' points to nothing in the document")},
            {"empty", L"", kParseError},
            {"no Signature", kDocument, kNoSignature},
            {"a Signature of another namespace",
             Edited(L"<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"",
                    L"<Signature xmlns=\"urn:not-xmldsig\""),
             kNoSignature},
            {"not well-formed", m_signed.substr(0, m_signed.size() / 2), kParseError},
            {"lone surrogate", Edited(L">x<", L">x\xD800<"), kParseError},
            {"relative namespace", Edited(L"<doc>", L"<doc xmlns:r=\"rel\">"),
             L"The document declares a relative namespace URI ('rel'), which Canonical XML cannot sign."},
            {"billion laughs", BillionLaughs(), kParseError},
            {"external entity of the file",
             L"<!DOCTYPE doc [<!ENTITY e SYSTEM \"" + fileUrl + L"\">]>" + Edited(L">x<", L">x&e;<"), kParseError},
            // Not loaded, not needed: the signature holds.
            {"external DTD at the listener", L"<!DOCTYPE doc SYSTEM \"" + m_listener.Url(L"dtd") + L"\">" + m_signed,
             L""},
        };
    }

    // The listener and the file are made before SetUp runs and destroyed after TearDown, so both
    // are live for the whole test and new for each one.
    LocalListener m_listener;
    NeverReadFile m_file;
    std::wstring m_signed;
    SignResults m_results;
    ComPtr<IDispatch> m_unselected;
    // Zeroed because TearDown runs even when SetUp stopped before the directory was saved. Its
    // size is the MAX_PATH passed to GetCurrentDirectoryW.
    wchar_t m_directory[MAX_PATH] = {};
};

TEST_F(HostileVerify, EveryTextEndsInItsMessageWithNothingFetched)
{
    for (const HostileVerifyCase& c : Cases()) {
        // Runs each text twice, because the result and LastError must be the same with boxes on
        // and off; only the box may differ.
        for (const bool show : {true, false}) {
            SCOPED_TRACE(c.name + (show ? ", boxes on" : ", boxes off"));
            IDispatch* control = c.selected ? m_control.get() : m_unselected.get();
            ASSERT_EQ(PutProperty(control, L"ShowErrors", *BoolValue(show).get()), S_OK);
            // The time limit turns a Verify that does not come back into an ended program instead
            // of a suite that waits forever.
            const VerifyOutcome outcome = WatchedVerify(control, c.xml, kVerifyReturnsWithinMs);
            ASSERT_EQ(outcome.hr, S_OK);
            EXPECT_EQ(outcome.result, c.message.empty()) << Narrow(outcome.report);
            EXPECT_EQ(outcome.lastError, c.message);
            if (show && !c.message.empty()) {
                // Fatal, because the next lines index the first box. A TRUE result takes the other
                // branch, where no box may appear even with ShowErrors on.
                ASSERT_EQ(outcome.boxes.size(), 1u) << Describe(outcome.boxes);
                EXPECT_EQ(outcome.boxes[0].text, c.message);
                EXPECT_EQ(outcome.boxes[0].icon, static_cast<UINT>(MB_ICONERROR));
            } else {
                EXPECT_TRUE(outcome.boxes.empty()) << Describe(outcome.boxes);
            }
            EXPECT_EQ(m_listener.ConnectionsSoFar(), 0);
            EXPECT_TRUE(m_file.Unread());
            // Looks at the signing control even when the other one verified, so neither may
            // disturb its results.
            EXPECT_EQ(ResultsOf(m_control.get()), m_results);
        }
    }
    // The checks above can fail: the listener counts a connection, and the
    // file's last access moves when it is read.
    const SOCKET peer = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(m_listener.Port());
    EXPECT_EQ(connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    closesocket(peer);
    // Exactly one, the connection just made; a higher count would mean that something else had
    // connected as well.
    EXPECT_EQ(m_listener.ConnectionsSoFar(), 1);
    m_file.Read();
    EXPECT_FALSE(m_file.Unread());
}

}  // namespace
