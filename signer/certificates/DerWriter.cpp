/*
 * Builds DER from the inside out: each element is finished as a string before its parent measures
 * it, so every length is known when it is written.
 */
#include "DerWriter.h"

std::string DerElement(unsigned char tag, const std::string& content)
{
    std::string element(1, static_cast<char>(tag));
    const size_t length = content.size();
    // Below 0x80 the length is its own byte. Otherwise a byte with the top bit set counts the
    // length bytes that follow, high byte first: 300 becomes 82 01 2C.
    if (length < 0x80) {
        element += static_cast<char>(length);
    } else {
        std::string bytes;
        for (size_t rest = length; rest; rest >>= 8)
            bytes.insert(bytes.begin(), static_cast<char>(rest & 0xFF));
        element += static_cast<char>(0x80 | bytes.size());
        element += bytes;
    }
    return element + content;
}

std::string SerialNumberContent(PCCERT_CONTEXT certificate)
{
    // CryptoAPI keeps the INTEGER's content octets in reverse order.
    const CRYPT_INTEGER_BLOB& serial = certificate->pCertInfo->SerialNumber;
    std::string content(reinterpret_cast<const char*>(serial.pbData), serial.cbData);
    // An INTEGER needs at least one content octet, so an empty serial is written as zero.
    if (content.empty())
        return std::string(1, '\0');
    return std::string(content.rbegin(), content.rend());
}

std::string IssuerSerialDer(PCCERT_CONTEXT certificate)
{
    const CERT_NAME_BLOB& issuer = certificate->pCertInfo->Issuer;
    const std::string name(reinterpret_cast<const char*>(issuer.pbData), issuer.cbData);
    // The issuer blob is already a complete encoded Name, so it is only wrapped.
    const std::string generalNames = DerElement(kDerSequence, DerElement(kDerDirectoryName, name));
    return DerElement(kDerSequence, generalNames + DerElement(kDerInteger, SerialNumberContent(certificate)));
}
