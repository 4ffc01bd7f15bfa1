#pragma once

// One line of the generated certificate table.
struct TestCertificateRecord {
    const wchar_t* name;        // file name stem beside the table
    const wchar_t* thumbprint;  // SHA-1, upper-case hexadecimal
    int bits;
    const wchar_t* subject;  // common name, as the certificate dialog lists it
};
