#pragma once
#include <windows.h>
#include <wincrypt.h>

#include <string>

// Just enough DER to write what XAdES asks for: one element is its tag, its
// length in the shortest form, then its content.
std::string DerElement(unsigned char tag, const std::string& content);

inline constexpr unsigned char kDerInteger = 0x02;
inline constexpr unsigned char kDerSequence = 0x30;
// GeneralName's directoryName: [4], explicit because Name is a CHOICE.
inline constexpr unsigned char kDerDirectoryName = 0xA4;

// The certificate's serial number as the content of its DER INTEGER
// (big-endian, as it is encoded in the certificate).
std::string SerialNumberContent(PCCERT_CONTEXT certificate);

// RFC 5035's IssuerSerial of the certificate: SEQUENCE { issuer GeneralNames
// (one directoryName with the issuer's Name), serialNumber INTEGER }.
std::string IssuerSerialDer(PCCERT_CONTEXT certificate);
