/*
 * Starts and stops the two XML libraries in nested order, with a flag for each. A flag is set only
 * after its library has started, so when the second start throws, Stop ends the parser alone.
 */
#include "XmlLibraries.h"

#include "SecurityProvider.h"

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
        // The library owns the provider from the call on; its Terminate
        // deletes it.
        XSECPlatformUtils::Initialise(CreateSecurityProvider().release());
        g_securityStarted = true;
    }
}

void XmlLibraries::Stop() noexcept
{
    // Security ends first because it is built on the parser, which must still be running then.
    if (g_securityStarted) {
        g_securityStarted = false;
        XSECPlatformUtils::Terminate();
    }
    if (g_parserStarted) {
        g_parserStarted = false;
        xercesc::XMLPlatformUtils::Terminate();
    }
}
