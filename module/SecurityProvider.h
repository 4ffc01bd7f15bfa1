#pragma once
#include <xsec/enc/XSECCryptoProvider.hpp>

#include <memory>

// xml-security-c's CryptoAPI provider, made while no other load of the module
// in the user's session makes one. Throws the library's exception when the
// platform's providers refuse it.
std::unique_ptr<XSECCryptoProvider> CreateSecurityProvider();
