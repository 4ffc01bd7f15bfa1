#pragma once
#include "ControlModule.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

// Each test gets a new control from the module's class factory, in an
// apartment of the test's thread.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_module.Loaded()) << GetLastError();
        m_control = m_module.CreateControl();
        ASSERT_TRUE(m_control);
    }

    OleSession m_ole;
    ControlModule m_module;
    ComPtr<IDispatch> m_control;
};

// The same, with the test certificates in "MY" before the test begins.
class SigningControlTest : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        if (!HasFatalFailure())
            InstallTestCertificates();
    }
};
