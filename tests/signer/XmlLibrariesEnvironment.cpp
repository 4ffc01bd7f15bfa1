// The signer runs inside the module, which starts both XML libraries; here
// the test program starts them itself, once for all tests.
#include <xercesc/util/PlatformUtils.hpp>
#include <xsec/utils/XSECPlatformUtils.hpp>

#include <gtest/gtest.h>

namespace {

class XmlLibrariesEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        xercesc::XMLPlatformUtils::Initialize();
        XSECPlatformUtils::Initialise();
    }
    void TearDown() override
    {
        XSECPlatformUtils::Terminate();
        xercesc::XMLPlatformUtils::Terminate();
    }
};

// Google Test owns registered environments.
testing::Environment* const g_xmlLibraries = testing::AddGlobalTestEnvironment(new XmlLibrariesEnvironment);

}  // namespace
