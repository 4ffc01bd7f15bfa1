/*
 * Reads a DER name forwards, level by level, and writes it out backwards. DistinguishedNameText
 * collects the SETs of the outer SEQUENCE, then the SEQUENCEs in each SET, and AppendAttribute
 * turns each of those into text: DottedOid reads the type, ShortName finds its label, and
 * StringValue gives the UTF-8 that AppendEscaped writes. Elements only point into the caller's
 * buffer, which must stay alive during the call. A wrong tag, a length past the end or leftover
 * bytes end in Malformed.
 */
#include "DistinguishedName.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

enum Tag : BYTE {
    kUtf8String = 0x0C,
    kNumericString = 0x12,
    kPrintableString = 0x13,
    kT61String = 0x14,
    kIa5String = 0x16,
    kVisibleString = 0x1A,
    kUniversalString = 0x1C,
    kBmpString = 0x1E,
    kObjectIdentifier = 0x06,
    kSequence = 0x30,
    kSet = 0x31,
};

// A view into the parsed bytes that owns nothing. Content and length leave out the header, while
// start and end take it in, for values that are written out whole.
struct Element {
    BYTE tag;
    const BYTE* content;
    size_t length;
    const BYTE* start;  // of the tag: the whole encoding is start..end
    const BYTE* end;
};

[[noreturn]] void Malformed()
{
    throw std::invalid_argument("malformed certificate name");
}

// One element of DER at the reader's place; the reader moves past it.
class DerReader {
public:
    DerReader(const BYTE* data, size_t length) : m_at(data), m_end(data + length) {}
    bool AtEnd() const noexcept { return m_at == m_end; }

    Element Next()
    {
        Element element{};
        element.start = m_at;
        // The smallest element is a tag byte and a length byte, so both can be read after this
        // check.
        if (m_end - m_at < 2)
            Malformed();
        element.tag = *m_at++;
        size_t length = *m_at++;
        if (length & 0x80) {
            const size_t bytes = length & 0x7F;
            // A count of zero is the indefinite length, which DER forbids. More than four length
            // bytes are refused, and the count must fit in what is left before any of them is
            // read.
            if (bytes == 0 || bytes > sizeof(DWORD) || static_cast<size_t>(m_end - m_at) < bytes)
                Malformed();
            length = 0;
            for (size_t i = 0; i < bytes; ++i)
                length = (length << 8) | *m_at++;
        }
        // Comparing with the bytes that remain, rather than adding length to m_at, keeps a huge
        // length from overflowing the pointer.
        if (static_cast<size_t>(m_end - m_at) < length)
            Malformed();
        element.content = m_at;
        element.length = length;
        m_at += length;
        element.end = m_at;
        return element;
    }

    Element Next(BYTE tag)
    {
        const Element element = Next();
        if (element.tag != tag)
            Malformed();
        return element;
    }

private:
    const BYTE* m_at;
    const BYTE* m_end;
};

// Each arc is a run of 7-bit groups, high group first, with the top bit set on all but the last
// byte. The bytes 2A 86 48 give 1.2.840: 0x2A is 42, and 86 48 is 6 * 128 + 72.
std::string DottedOid(const Element& oid)
{
    if (oid.length == 0)
        Malformed();
    std::string text;
    unsigned long long arc = 0;
    bool first = true;
    for (size_t i = 0; i < oid.length; ++i) {
        // Checked before the shift, which would otherwise push bits off the top of the 64-bit arc.
        if (arc > (~0ULL >> 7))
            Malformed();
        arc = (arc << 7) | (oid.content[i] & 0x7F);
        if (oid.content[i] & 0x80)
            continue;
        if (first) {
            // The first number packs two arcs as top * 40 + second, with top at most 2. So 42
            // gives 1.2 and 85 gives 2.5; from 80 upwards everything belongs to 2.
            const unsigned long long top = arc < 40 ? 0 : arc < 80 ? 1 : 2;
            text = std::to_string(top) + "." + std::to_string(arc - top * 40);
            first = false;
        } else {
            text += "." + std::to_string(arc);
        }
        arc = 0;
    }
    // The last byte must close its arc; without this check an unfinished arc would be dropped
    // silently.
    if (oid.content[oid.length - 1] & 0x80)
        Malformed();
    return text;
}

const char* ShortName(const std::string& oid)
{
    static const struct {
        const char* oid;
        const char* name;
    } kNames[] = {
        {"2.5.4.3", "CN"},
        {"2.5.4.7", "L"},
        {"2.5.4.8", "ST"},
        {"2.5.4.10", "O"},
        {"2.5.4.11", "OU"},
        {"2.5.4.6", "C"},
        {"2.5.4.9", "STREET"},
        {"0.9.2342.19200300.100.1.25", "DC"},
        {"0.9.2342.19200300.100.1.1", "UID"},
    };
    for (const auto& known : kNames)
        if (oid == known.oid)
            return known.name;
    // Null sends the caller to the dotted form.
    return nullptr;
}

void AppendUtf8(std::string& out, unsigned long code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The value as UTF-8 bytes, or false for a type that is not a string.
bool StringValue(const Element& value, std::string& utf8)
{
    const BYTE* p = value.content;
    switch (value.tag) {
    case kUtf8String:
    case kNumericString:
    case kPrintableString:
    case kIa5String:
    case kVisibleString:
        utf8.assign(reinterpret_cast<const char*>(p), value.length);
        return true;
    case kT61String:  // read as Latin-1, as openssl does
        for (size_t i = 0; i < value.length; ++i)
            AppendUtf8(utf8, p[i]);
        return true;
    case kBmpString:
        if (value.length % 2)
            Malformed();
        for (size_t i = 0; i < value.length; i += 2) {
            unsigned long code = (p[i] << 8) | p[i + 1];
            // A high surrogate joins with the low one after it: D83D DE00 becomes 0x10000 + (0x3D
            // << 10) + 0x200, which is 1F600. The extra step of i skips the second unit.
            if (code >= 0xD800 && code < 0xDC00 && i + 3 < value.length) {
                const unsigned long low = (p[i + 2] << 8) | p[i + 3];
                if (low >= 0xDC00 && low < 0xE000) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
            AppendUtf8(utf8, code);
        }
        return true;
    case kUniversalString:
        if (value.length % 4)
            Malformed();
        for (size_t i = 0; i < value.length; i += 4)
            AppendUtf8(utf8, (static_cast<unsigned long>(p[i]) << 24) | (p[i + 1] << 16) | (p[i + 2] << 8) | p[i + 3]);
        return true;
    default:
        // Leaves utf8 untouched, and the caller writes the value's DER instead. A string type with
        // a broken length throws rather than coming here.
        return false;
    }
}

void AppendHexByte(std::wstring& out, BYTE b)
{
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
}

// RFC 4514's escapes, with every byte outside printable ASCII as \XX.
void AppendEscaped(std::wstring& out, const std::string& utf8)
{
    // Works on bytes, not characters, so a two-byte character such as C3 A9 comes out as \C3\A9.
    for (size_t i = 0; i < utf8.size(); ++i) {
        const BYTE c = static_cast<BYTE>(utf8[i]);
        const bool special = c == ',' || c == '+' || c == '"' || c == '\\' || c == '<' || c == '>' || c == ';';
        const bool leading = i == 0 && (c == '#' || c == ' ');
        const bool trailing = i + 1 == utf8.size() && c == ' ';
        if (c < 0x20 || c >= 0x7F) {
            out += L'\\';
            AppendHexByte(out, c);
        } else {
            // One test for all three cases, so a value that is a single space, both leading and
            // trailing, gets just one backslash.
            if (special || leading || trailing)
                out += L'\\';
            out += static_cast<wchar_t>(c);
        }
    }
}

void AppendAttribute(std::wstring& out, const Element& attribute)
{
    DerReader fields(attribute.content, attribute.length);
    const std::string oid = DottedOid(fields.Next(kObjectIdentifier));
    const Element value = fields.Next();
    if (!fields.AtEnd())
        Malformed();
    const char* name = ShortName(oid);
    std::string utf8;
    if (name && StringValue(value, utf8)) {
        out.append(name, name + strlen(name));
        out += L'=';
        AppendEscaped(out, utf8);
        return;
    }
    // Reached for a type without a label and for a labelled one whose value is not a string. The
    // hexadecimal starts at the value's tag, so an OCTET STRING holding FF is written as #0401FF.
    out.append(oid.begin(), oid.end());
    out += L"=#";
    for (const BYTE* b = value.start; b != value.end; ++b)
        AppendHexByte(out, *b);
}

}  // namespace

std::wstring DistinguishedNameText(const BYTE* der, size_t length)
{
    DerReader outer(der, length);
    const Element name = outer.Next(kSequence);
    if (!outer.AtEnd())
        Malformed();
    // DER can only be walked forwards, so the RDNs are gathered first and then visited from the
    // end.
    std::vector<Element> rdns;
    for (DerReader reader(name.content, name.length); !reader.AtEnd();)
        rdns.push_back(reader.Next(kSet));

    // openssl reverses the values of a multi-valued RDN too.
    std::wstring text;
    for (auto rdn = rdns.rbegin(); rdn != rdns.rend(); ++rdn) {
        // An attribute always adds some text, so empty text means the first RDN. A name with no
        // RDNs gives an empty string.
        if (!text.empty())
            text += L',';
        std::vector<Element> values;
        for (DerReader reader(rdn->content, rdn->length); !reader.AtEnd();)
            values.push_back(reader.Next(kSequence));
        // An RDN must hold at least one attribute; an empty one would leave a stray comma.
        if (values.empty())
            Malformed();
        for (auto value = values.rbegin(); value != values.rend(); ++value) {
            if (value != values.rbegin())
                text += L'+';
            AppendAttribute(text, *value);
        }
    }
    return text;
}
