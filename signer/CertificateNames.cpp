/*
 * Turns a certificate's issuer and serial number into text. For the issuer, CryptoAPI decodes the
 * DER name into a buffer, the RDNs are walked backwards, and each attribute is written as its type
 * from the table, an equals sign and its escaped value. The serial number comes as big-endian
 * bytes from SerialNumberContent and is divided by ten until nothing is left. An issuer that
 * cannot be decoded gives an empty string, not an exception.
 */
#include "CertificateNames.h"

#include "DerWriter.h"

#include <cstring>
#include <vector>

namespace {

struct AttributeName {
    const char* oid;
    const wchar_t* name;
};

// RFC 4514's names and the others that openssl writes by their short name.
const AttributeName kAttributeNames[] = {
    {"2.5.4.3", L"CN"},
    {"2.5.4.7", L"L"},
    {"2.5.4.8", L"ST"},
    {"2.5.4.10", L"O"},
    {"2.5.4.11", L"OU"},
    {"2.5.4.6", L"C"},
    {"2.5.4.9", L"STREET"},
    {"0.9.2342.19200300.100.1.25", L"DC"},
    {"0.9.2342.19200300.100.1.1", L"UID"},
    {"2.5.4.5", L"serialNumber"},
    {"2.5.4.4", L"SN"},
    {"2.5.4.42", L"GN"},
    {"2.5.4.12", L"title"},
    {"1.2.840.113549.1.9.1", L"emailAddress"},
    {"2.5.4.97", L"organizationIdentifier"},
};

std::wstring NameOf(const char* oid)
{
    for (const AttributeName& known : kAttributeNames)
        if (strcmp(known.oid, oid) == 0)
            return known.name;
    // An OID is ASCII digits and dots, so widening it char by char is exact. The value after it is
    // still written as text, not in hexadecimal.
    return std::wstring(oid, oid + strlen(oid));
}

// RFC 4514, section 2.4.
std::wstring Escaped(const std::wstring& value)
{
    std::wstring text;
    for (size_t i = 0; i < value.size(); ++i) {
        const wchar_t c = value[i];
        // wcschr also finds the terminating null of the list, so without the second test a null
        // character would count as special.
        const bool special = wcschr(L",+\"\\<>;", c) != nullptr && c != 0;
        const bool edge = (i == 0 && (c == L' ' || c == L'#')) || (i + 1 == value.size() && c == L' ');
        if (special || edge)
            text += L'\\';
        text += c;
    }
    return text;
}

std::wstring ValueText(const CERT_RDN_ATTR& attribute)
{
    // With no buffer the call returns the length it needs, the terminating null included.
    const DWORD length =
        CertRDNValueToStrW(attribute.dwValueType, const_cast<CERT_RDN_VALUE_BLOB*>(&attribute.Value), nullptr, 0);
    std::vector<wchar_t> text(length ? length : 1);
    CertRDNValueToStrW(attribute.dwValueType, const_cast<CERT_RDN_VALUE_BLOB*>(&attribute.Value), text.data(),
                       static_cast<DWORD>(text.size()));
    return text.data();
}

}  // namespace

std::wstring IssuerNameRfc4514(PCCERT_CONTEXT certificate)
{
    const CERT_NAME_BLOB& issuer = certificate->pCertInfo->Issuer;
    DWORD size = 0;
    if (!CryptDecodeObject(X509_ASN_ENCODING, X509_NAME, issuer.pbData, issuer.cbData, 0, nullptr, &size))
        return std::wstring();
    std::vector<BYTE> buffer(size);
    if (!CryptDecodeObject(X509_ASN_ENCODING, X509_NAME, issuer.pbData, issuer.cbData, 0, buffer.data(), &size))
        return std::wstring();
    // The decoded structure's pointers lead into the buffer, so the buffer must outlive every use
    // of name.
    const CERT_NAME_INFO& name = *reinterpret_cast<const CERT_NAME_INFO*>(buffer.data());
    std::wstring text;
    // Testing before the decrement takes the unsigned index down to 0 without wrapping, and skips
    // the loop for a name without RDNs.
    for (DWORD r = name.cRDN; r-- > 0;) {
        const CERT_RDN& rdn = name.rgRDN[r];
        if (!text.empty())
            text += L',';
        for (DWORD a = 0; a < rdn.cRDNAttr; ++a) {
            if (a > 0)
                text += L'+';
            text += NameOf(rdn.rgRDNAttr[a].pszObjId) + L'=' + Escaped(ValueText(rdn.rgRDNAttr[a]));
        }
    }
    return text;
}

std::wstring SerialNumberDecimal(PCCERT_CONTEXT certificate)
{
    std::string number = SerialNumberContent(certificate);
    // Unsigned bytes keep values from 0x80 up from turning negative in the division.
    std::vector<unsigned char> digits(number.begin(), number.end());
    std::wstring decimal;
    // Long division by ten of the big-endian number, one digit at a time.
    while (!digits.empty()) {
        unsigned remainder = 0;
        std::vector<unsigned char> quotient;
        for (const unsigned char digit : digits) {
            const unsigned value = remainder * 256 + digit;
            // Leading zeros of the quotient are dropped, which shortens it until the outer loop
            // ends. For 01 00 (256) the first pass leaves 19 hex (25) and the digit 6, the next
            // passes give 5 and 2, and the text is "256".
            if (!quotient.empty() || value / 10)
                quotient.push_back(static_cast<unsigned char>(value / 10));
            remainder = value % 10;
        }
        decimal.insert(decimal.begin(), static_cast<wchar_t>(L'0' + remainder));
        digits.swap(quotient);
    }
    return decimal.empty() ? L"0" : decimal;
}
