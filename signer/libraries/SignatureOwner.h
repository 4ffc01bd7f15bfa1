#pragma once
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/framework/XSECProvider.hpp>

#include <memory>

// A signature belongs to whoever asked the provider for it, and goes back
// through that provider (with it its signing key); destroying the provider
// releases nothing.
struct ReleaseSignature {
    XSECProvider* provider;
    void operator()(DSIGSignature* signature) const noexcept { provider->releaseSignature(signature); }
};
using UniqueSignature = std::unique_ptr<DSIGSignature, ReleaseSignature>;
