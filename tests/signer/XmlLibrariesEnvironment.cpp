// The signer runs inside the module, which starts both XML libraries; here
// the test program starts them the module's way, once for all tests.
#include "XmlLibraries.h"

#include <gtest/gtest.h>

namespace {

class XmlLibrariesEnvironment : public testing::Environment {
public:
    void SetUp() override { XmlLibraries::Start(); }
    void TearDown() override { XmlLibraries::Stop(); }
};

// Google Test owns registered environments.
testing::Environment* const g_xmlLibraries = testing::AddGlobalTestEnvironment(new XmlLibrariesEnvironment);

}  // namespace
