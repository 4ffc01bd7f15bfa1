// The names and serial numbers of X509IssuerSerial and X509SubjectName
// against what openssl prints for the same certificates
// ("-nameopt RFC2253", the serial converted to decimal by the fixture).
#include "DecimalSerial.h"
#include "DistinguishedName.h"
#include "TestCertificates.h"

#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::wstring OpensslLine(const std::wstring& file)
{
    std::string text = ReadTestCertificateFile(file);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    // openssl escapes every byte outside ASCII: the files are ASCII.
    return std::wstring(text.begin(), text.end());
}

class CertificateNames : public testing::TestWithParam<const wchar_t*> {};

TEST_P(CertificateNames, AreWrittenAsOpensslWritesThem)
{
    const std::wstring name = GetParam();
    const std::string der = ReadTestCertificateFile(name + L".cert.der");
    PCCERT_CONTEXT certificate = CertCreateCertificateContext(
        X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()), static_cast<DWORD>(der.size()));
    ASSERT_TRUE(certificate);
    const CERT_INFO& info = *certificate->pCertInfo;
    EXPECT_EQ(DistinguishedNameText(info.Subject.pbData, info.Subject.cbData), OpensslLine(name + L".subject.txt"));
    EXPECT_EQ(DistinguishedNameText(info.Issuer.pbData, info.Issuer.cbData), OpensslLine(name + L".issuer.txt"));
    EXPECT_EQ(DecimalSerial(info.SerialNumber.pbData, info.SerialNumber.cbData), OpensslLine(name + L".serial.txt"));
    CertFreeCertificateContext(certificate);
}

// The root, the intermediate CA (escaped quotes and comma, a leading space
// and "#", UTF-8), the chained certificate (a multi-valued RDN, ";<>\" and a
// trailing space, DC), and one with a type of no name, a control character
// and characters outside the BMP.
INSTANTIATE_TEST_SUITE_P(Fixture, CertificateNames, testing::Values(L"chainroot", L"chainca", L"chained", L"names"));

std::vector<BYTE> Bytes(std::initializer_list<int> values)
{
    return std::vector<BYTE>(values.begin(), values.end());
}

TEST(DistinguishedName, WritesTheRfc4514NamesAndOtherStringTypes)
{
    // SEQUENCE { SET { SEQUENCE { 2.5.4.9, BMPString "a" U+00E9 } } SET { SEQUENCE { 2.5.4.6, PrintableString "BR" } } }
    const std::vector<BYTE> name =
        Bytes({0x30, 0x1C, 0x31, 0x0D, 0x30, 0x0B, 0x06, 0x03, 0x55, 0x04, 0x09, 0x1E, 0x04, 0x00, 0x61,
               0x00, 0xE9, 0x31, 0x0B, 0x30, 0x09, 0x06, 0x03, 0x55, 0x04, 0x06, 0x13, 0x02, 0x42, 0x52});
    EXPECT_EQ(DistinguishedNameText(name.data(), name.size()), L"C=BR,STREET=a\\C3\\A9");
    // An empty name is an empty sequence.
    const std::vector<BYTE> empty = Bytes({0x30, 0x00});
    EXPECT_EQ(DistinguishedNameText(empty.data(), empty.size()), L"");
}

TEST(DistinguishedName, RefusesMalformedDer)
{
    const std::vector<std::vector<BYTE>> malformed = {
        Bytes({}),
        Bytes({0x30}),
        Bytes({0x30, 0x05, 0x31, 0x00}),                                // longer than the data
        Bytes({0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF}),                    // a length far past the end
        Bytes({0x30, 0x02, 0x30, 0x00}),                                // a SEQUENCE where a SET belongs
        Bytes({0x30, 0x07, 0x31, 0x05, 0x30, 0x03, 0x06, 0x01, 0x85}),  // an OID cut in its last arc
        Bytes({0x30, 0x06, 0x31, 0x04, 0x30, 0x02, 0x06, 0x00}),        // an empty OID, no value
    };
    for (const std::vector<BYTE>& der : malformed)
        EXPECT_THROW(DistinguishedNameText(der.data(), der.size()), std::invalid_argument) << der.size();
}

TEST(DecimalSerial, ConvertsLittleEndianNumbersOfAnySize)
{
    struct Case {
        std::vector<BYTE> littleEndian;
        const wchar_t* decimal;
    };
    const Case cases[] = {
        {Bytes({}), L"0"},
        {Bytes({0x00}), L"0"},
        {Bytes({0x01}), L"1"},
        {Bytes({0x10, 0x27}), L"10000"},             // a whole pass of four digits
        {Bytes({0x0F, 0x27, 0x00, 0x00}), L"9999"},  // leading zero bytes
        {Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), L"18446744073709551615"},
        {Bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}), L"18446744073709551616"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecimalSerial(c.littleEndian.data(), c.littleEndian.size()), c.decimal);
}

}  // namespace
