#pragma once
#include <string>
#include <vector>

// Certificates that the build made with openssl and that the tests expect in
// the current user's "MY" store of the Wine prefix.
struct TestCertificate {
    std::wstring thumbprint;  // SHA-1, upper-case hexadecimal, no separators
    int bits;
    std::wstring subject;  // common name
    std::wstring name;     // short name, used in the names of output files
};

const TestCertificate& Rsa1024Certificate();
const TestCertificate& Rsa2048Certificate();
const TestCertificate& Rsa4096Certificate();
const TestCertificate& Rsa8192Certificate();
// In the store, but its private key lives in a key container that does not exist.
const TestCertificate& UnusableKeyCertificate();
// In the store, with its key in a provider that refuses every request with
// "Access denied" (NTE_PERM).
const TestCertificate& RefusedKeyCertificate();
// Certificates that must not sign, each with a private key the platform
// hands out: a DSA key in the DSS provider; an elliptic-curve certificate
// linked to an RSA key; an RSA certificate linked to another RSA key.
const TestCertificate& DsaCertificate();
const TestCertificate& EcdsaCertificate();
const TestCertificate& MismatchedKeyCertificate();
// An RSA certificate whose key lives in a provider that signs with SHA-1 but
// makes no SHA-2 hash (Wine's SChannel provider), as some smart cards do.
const TestCertificate& Sha1OnlyProviderCertificate();

// An RSA 2048 certificate issued by an intermediate CA ("chainca"), itself
// issued by a root ("chainroot"); the CA is in the user's "CA" store, the
// root in "Root". Its name and the CA's carry characters that RFC 4514
// escapes; openssl's text of each name lies beside the certificates.
const TestCertificate& ChainedCertificate();
// An RSA certificate whose key lives on the test smart card: a provider that
// the tests pull out of its reader and put back (CardReader.h).
const TestCertificate& CardCertificate();

// The four certificates with usable private keys, smallest key first.
std::vector<TestCertificate> SigningCertificates();

// A file made beside the certificates (for example "rsa2048.key.blob"), as bytes.
std::string ReadTestCertificateFile(const std::wstring& name);

// Puts every test certificate into "MY" unless it is there already in the
// expected state. Throws std::runtime_error naming what failed.
void InstallTestCertificates();

// Name of the key container that the unusable certificate points at.
extern const wchar_t kMissingKeyContainer[];
// Names under which the refusing and the card provider are installed.
extern const wchar_t kRefusingProvider[];
extern const wchar_t kCardProvider[];
