#include "XmlLibraries.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xsec/utils/XSECPlatformUtils.hpp>

namespace {
bool g_parserStarted = false;
bool g_securityStarted = false;
}  // namespace

void XmlLibraries::Start()
{
    if (!g_parserStarted) {
        xercesc::XMLPlatformUtils::Initialize("en_US", nullptr, nullptr, nullptr);
        g_parserStarted = true;
    }
    if (!g_securityStarted) {
        // No provider given: the library installs its CryptoAPI provider.
        XSECPlatformUtils::Initialise(nullptr);
        g_securityStarted = true;
    }
}

void XmlLibraries::Stop() noexcept
{
    if (g_securityStarted) {
        g_securityStarted = false;
        XSECPlatformUtils::Terminate();
    }
    if (g_parserStarted) {
        g_parserStarted = false;
        xercesc::XMLPlatformUtils::Terminate();
    }
}
