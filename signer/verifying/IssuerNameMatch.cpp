// Why the names are read here rather than by CryptoAPI: CertStrToNameW reads
// CryptoAPI's own syntax (quoted values, its type names), which is only one
// of the forms that signers write (ours and openssl's use RFC 4514's
// backslash escapes and #hex values); and CertCompareCertificateName
// compares encodings, while one name comes encoded in different string types
// (PrintableString or UTF8String) from different writers. So the
// certificate's name is written as text by DistinguishedNameText, the text
// that our signer writes, and both texts go through the one reader below:
// equal names read the same, whatever string types either side chose.
#include "IssuerNameMatch.h"

#include "DistinguishedName.h"

#include <wincrypt.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

[[noreturn]] void NotAName()
{
    throw std::invalid_argument("not a distinguished name");
}

struct NameAttribute {
    std::wstring oid;
    bool isText;         // a string: compared as text
    std::wstring value;  // the text, white space folded; or the DER in hexadecimal
};
using Rdn = std::vector<NameAttribute>;

// The names of types that signers write: RFC 4519's, CryptoAPI's and
// openssl's long names.
const struct {
    const wchar_t* name;
    const wchar_t* oid;
} kTypeNames[] = {
    {L"CN", L"2.5.4.3"},
    {L"commonName", L"2.5.4.3"},
    {L"SN", L"2.5.4.4"},
    {L"surname", L"2.5.4.4"},
    {L"serialNumber", L"2.5.4.5"},
    {L"C", L"2.5.4.6"},
    {L"countryName", L"2.5.4.6"},
    {L"L", L"2.5.4.7"},
    {L"localityName", L"2.5.4.7"},
    {L"S", L"2.5.4.8"},
    {L"ST", L"2.5.4.8"},
    {L"stateOrProvinceName", L"2.5.4.8"},
    {L"STREET", L"2.5.4.9"},
    {L"streetAddress", L"2.5.4.9"},
    {L"O", L"2.5.4.10"},
    {L"organizationName", L"2.5.4.10"},
    {L"OU", L"2.5.4.11"},
    {L"organizationalUnitName", L"2.5.4.11"},
    {L"T", L"2.5.4.12"},
    {L"title", L"2.5.4.12"},
    {L"description", L"2.5.4.13"},
    {L"postalCode", L"2.5.4.17"},
    {L"G", L"2.5.4.42"},
    {L"GN", L"2.5.4.42"},
    {L"givenName", L"2.5.4.42"},
    {L"I", L"2.5.4.43"},
    {L"initials", L"2.5.4.43"},
    {L"generationQualifier", L"2.5.4.44"},
    {L"dnQualifier", L"2.5.4.46"},
    {L"pseudonym", L"2.5.4.65"},
    {L"organizationIdentifier", L"2.5.4.97"},
    {L"DC", L"0.9.2342.19200300.100.1.25"},
    {L"domainComponent", L"0.9.2342.19200300.100.1.25"},
    {L"UID", L"0.9.2342.19200300.100.1.1"},
    {L"userId", L"0.9.2342.19200300.100.1.1"},
    {L"E", L"1.2.840.113549.1.9.1"},
    {L"EMAIL", L"1.2.840.113549.1.9.1"},
    {L"emailAddress", L"1.2.840.113549.1.9.1"},
};

bool IsSpace(wchar_t c) noexcept
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

bool IsDigit(wchar_t c) noexcept
{
    return c >= L'0' && c <= L'9';
}

// Of a type's name or dotted OID.
bool IsTypeCharacter(wchar_t c) noexcept
{
    return IsDigit(c) || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'.' || c == L'-';
}

int HexDigit(wchar_t c) noexcept
{
    if (IsDigit(c))
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

bool SameText(std::wstring_view a, std::wstring_view b) noexcept
{
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Digits separated by single dots, two arcs at least.
bool IsDottedOid(std::wstring_view text) noexcept
{
    size_t arcs = 0;
    size_t digits = 0;
    for (const wchar_t c : text) {
        if (IsDigit(c)) {
            ++digits;
        } else if (c == L'.' && digits) {
            ++arcs;
            digits = 0;
        } else {
            return false;
        }
    }
    return digits && arcs >= 1;
}

std::wstring TypeOid(std::wstring_view type)
{
    if (!type.empty() && IsDigit(type[0])) {
        if (IsDottedOid(type))
            return std::wstring(type);
        NotAName();
    }
    if (type.size() > 4 && SameText(type.substr(0, 4), L"OID.") && IsDottedOid(type.substr(4)))
        return std::wstring(type.substr(4));
    for (const auto& known : kTypeNames)
        if (SameText(type, known.name))
            return known.oid;
    NotAName();
}

// Runs of white space as one space, none at either end.
std::wstring Folded(std::wstring_view text)
{
    std::wstring folded;
    for (const wchar_t c : text) {
        if (!IsSpace(c))
            folded += c;
        else if (!folded.empty() && folded.back() != L' ')
            folded += L' ';
    }
    if (!folded.empty() && folded.back() == L' ')
        folded.pop_back();
    return folded;
}

void AppendUtf8(std::string& out, std::wstring_view text)
{
    if (text.empty())
        return;
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        NotAName();
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(size));
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), &out[at], size,
                        nullptr, nullptr);
}

std::wstring FromUtf8(const std::string& utf8)
{
    if (utf8.empty())
        return std::wstring();
    const int size =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (size <= 0)
        NotAName();
    std::wstring text(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
    return text;
}

// A value given as its DER (#hex): a string type is its text, as if it had
// been written as text; any other type stays its encoding.
NameAttribute DerAttribute(std::wstring oid, const std::string& der)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(der.data());
    const auto length = static_cast<DWORD>(der.size());
    DWORD size = 0;
    if (CryptDecodeObjectEx(X509_ASN_ENCODING, X509_UNICODE_NAME_VALUE, bytes, length, 0, nullptr, nullptr, &size)) {
        std::vector<BYTE> decoded(size);
        if (CryptDecodeObjectEx(X509_ASN_ENCODING, X509_UNICODE_NAME_VALUE, bytes, length, 0, nullptr, decoded.data(),
                                &size)) {
            const auto* value = reinterpret_cast<const CERT_NAME_VALUE*>(decoded.data());
            if ((value->dwValueType & CERT_RDN_TYPE_MASK) > CERT_RDN_OCTET_STRING) {
                std::wstring_view text(reinterpret_cast<const wchar_t*>(value->Value.pbData),
                                       value->Value.cbData / sizeof(wchar_t));
                // Wine counts the terminator of a decoded UTF8String in cbData.
                while (!text.empty() && text.back() == L'\0')
                    text.remove_suffix(1);
                return {std::move(oid), true, Folded(text)};
            }
        }
    }
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring hex;
    for (const char c : der) {
        hex += kDigits[static_cast<BYTE>(c) >> 4];
        hex += kDigits[static_cast<BYTE>(c) & 15];
    }
    return {std::move(oid), false, hex};
}

// The text's characters and the escaped bytes in their order, as UTF-8:
// \XX escapes are bytes of UTF-8 and may split a character.
struct ValueBytes {
    std::string utf8;
    std::wstring pending;
    void Byte(char b)
    {
        AppendUtf8(utf8, pending);
        pending.clear();
        utf8 += b;
    }
    std::string Finish()
    {
        AppendUtf8(utf8, pending);
        return utf8;
    }
};

// One name's text, read from its start: RDNs, each of attributes.
class NameReader {
public:
    explicit NameReader(std::wstring_view text) : m_text(text) {}

    std::vector<Rdn> Name()
    {
        std::vector<Rdn> rdns;
        SkipSpace();
        if (AtEnd())
            return rdns;
        for (;;) {
            Rdn rdn(1, Attribute());
            while (!AtEnd() && Peek() == L'+') {
                ++m_at;
                rdn.push_back(Attribute());
            }
            rdns.push_back(std::move(rdn));
            if (AtEnd())
                return rdns;
            if (Peek() != L',' && Peek() != L';')
                NotAName();
            ++m_at;
        }
    }

private:
    bool AtEnd() const noexcept { return m_at == m_text.size(); }
    wchar_t Peek() const noexcept { return m_text[m_at]; }
    bool AtSeparator() const noexcept { return AtEnd() || Peek() == L',' || Peek() == L';' || Peek() == L'+'; }
    void SkipSpace() noexcept
    {
        while (!AtEnd() && IsSpace(Peek()))
            ++m_at;
    }

    NameAttribute Attribute()
    {
        SkipSpace();
        const size_t start = m_at;
        while (!AtEnd() && IsTypeCharacter(Peek()))
            ++m_at;
        std::wstring oid = TypeOid(m_text.substr(start, m_at - start));
        SkipSpace();
        if (AtEnd() || Peek() != L'=')
            NotAName();
        ++m_at;
        SkipSpace();
        NameAttribute attribute;
        if (!AtEnd() && Peek() == L'#')
            attribute = DerAttribute(std::move(oid), HexBytes());
        else
            attribute = {std::move(oid), true, Folded(FromUtf8(!AtEnd() && Peek() == L'"' ? Quoted() : Plain()))};
        SkipSpace();
        if (!AtSeparator())
            NotAName();
        return attribute;
    }

    std::string HexBytes()
    {
        ++m_at;
        std::string der;
        while (!AtEnd() && HexDigit(Peek()) >= 0) {
            if (m_at + 1 == m_text.size() || HexDigit(m_text[m_at + 1]) < 0)
                NotAName();
            der += static_cast<char>(HexDigit(Peek()) * 16 + HexDigit(m_text[m_at + 1]));
            m_at += 2;
        }
        if (der.empty())
            NotAName();
        return der;
    }

    // Up to the next separator that is not escaped.
    std::string Plain()
    {
        ValueBytes bytes;
        while (!AtSeparator()) {
            if (Peek() == L'\\')
                Escape(bytes);
            else
                bytes.pending += m_text[m_at++];
        }
        return bytes.Finish();
    }

    // Between quotes; a quote inside is \" or "".
    std::string Quoted()
    {
        ++m_at;
        ValueBytes bytes;
        for (;;) {
            if (AtEnd())
                NotAName();
            if (Peek() == L'"') {
                ++m_at;
                if (AtEnd() || Peek() != L'"')
                    return bytes.Finish();
                bytes.pending += m_text[m_at++];
            } else if (Peek() == L'\\') {
                Escape(bytes);
            } else {
                bytes.pending += m_text[m_at++];
            }
        }
    }

    // \XX is a byte, \ before any other character that character.
    void Escape(ValueBytes& bytes)
    {
        ++m_at;
        if (AtEnd())
            NotAName();
        if (m_at + 1 < m_text.size() && HexDigit(Peek()) >= 0 && HexDigit(m_text[m_at + 1]) >= 0) {
            bytes.Byte(static_cast<char>(HexDigit(Peek()) * 16 + HexDigit(m_text[m_at + 1])));
            m_at += 2;
        } else {
            bytes.pending += m_text[m_at++];
        }
    }

    std::wstring_view m_text;
    size_t m_at = 0;
};

bool SameAttribute(const NameAttribute& a, const NameAttribute& b)
{
    return a.oid == b.oid && a.isText == b.isText && (a.isText ? SameText(a.value, b.value) : a.value == b.value);
}

// The values of a multi-valued RDN are a set.
bool SameRdn(const Rdn& a, const Rdn& b)
{
    if (a.size() != b.size())
        return false;
    std::vector<bool> matched(b.size());
    for (const NameAttribute& attribute : a) {
        size_t i = 0;
        while (i < b.size() && (matched[i] || !SameAttribute(attribute, b[i])))
            ++i;
        if (i == b.size())
            return false;
        matched[i] = true;
    }
    return true;
}

}  // namespace

bool SameDistinguishedName(std::wstring_view text, const BYTE* der, size_t length)
{
    const std::vector<Rdn> written = NameReader(text).Name();
    const std::wstring certificateText = DistinguishedNameText(der, length);
    const std::vector<Rdn> certificate = NameReader(certificateText).Name();
    if (written.size() != certificate.size())
        return false;
    for (size_t i = 0; i < written.size(); ++i)
        if (!SameRdn(written[i], certificate[i]))
            return false;
    return true;
}
