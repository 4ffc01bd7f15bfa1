#pragma once
#include <windows.h>

#include <exception>

// A private key that its provider would not sign with (a card pulled out, a
// PIN prompt cancelled), thrown from inside the library's signing with the
// provider's status; the signer reports it.
class PrivateKeyFailure : public std::exception {
public:
    explicit PrivateKeyFailure(DWORD code) noexcept : m_code(code) {}
    DWORD Code() const noexcept { return m_code; }
    const char* what() const noexcept override { return "The private key did not sign."; }

private:
    DWORD m_code;
};
