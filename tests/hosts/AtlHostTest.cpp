// The registered control in atl.dll's control host window: an "AtlAxWin"
// window creates the control named by its text, by ProgID or by class
// identity, and a client scripts the control it hands out through IDispatch.
// Runs in a prefix where the control is registered (atl-host-test.sh); the
// signed documents go to the folder named by HOST_TEST_OUTPUT for xmlsec1.
#include "BoxWatcher.h"
#include "ControlModule.h"
#include "Identities.h"
#include "OutputDirectory.h"
#include "TestCertificates.h"
#include "WindowOwner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// atl.dll as a host program loads it; MinGW has no import library for it.
class AtlLibrary {
public:
    AtlLibrary() : m_module(LoadLibraryW(L"atl.dll")) {}
    ~AtlLibrary()
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    AtlLibrary(const AtlLibrary&) = delete;
    AtlLibrary& operator=(const AtlLibrary&) = delete;

    bool Loaded() const noexcept { return m_module != nullptr; }
    template <class Fn>
    Fn Export(const char* name) const
    {
        return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(m_module, name)));
    }

private:
    HMODULE m_module;
};

using AtlAxWinInitFn = BOOL(WINAPI*)();
using AtlAxGetControlFn = HRESULT(WINAPI*)(HWND, IUnknown**);

bool BoolOf(const DispatchCall& call)
{
    return call.hr == S_OK && V_VT(call.result.get()) == VT_BOOL && V_BOOL(call.result.get()) == VARIANT_TRUE;
}

class AtlHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_atl.Loaded()) << GetLastError();
        auto init = m_atl.Export<AtlAxWinInitFn>("AtlAxWinInit");
        m_getControl = m_atl.Export<AtlAxGetControlFn>("AtlAxGetControl");
        ASSERT_TRUE(init && m_getControl);
        ASSERT_TRUE(init());
    }

    // The control that a host window made from its text.
    ComPtr<IDispatch> Hosted(const UniqueWindow& host) const
    {
        ComPtr<IUnknown> control;
        if (!host || FAILED(m_getControl(host.get(), control.put())))
            return {};
        return control.query<IDispatch>(IID_IDispatch);
    }

    static UniqueWindow HostWindow(const wchar_t* text)
    {
        return UniqueWindow(CreateWindowExW(0, L"AtlAxWin", text, WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                            nullptr, GetModuleHandleW(nullptr), nullptr));
    }

    OleSession m_ole;
    AtlLibrary m_atl;
    AtlAxGetControlFn m_getControl = nullptr;
};

TEST_F(AtlHost, HostsTheControlByProgIdAndByClassIdentityAndSignsThroughIt)
{
    const char* output = std::getenv("HOST_TEST_OUTPUT");
    ASSERT_NE(output, nullptr);
    const OutputDirectory out(std::wstring(output, output + std::strlen(output)));
    const struct {
        const wchar_t* text;
        const wchar_t* file;
    } names[] = {{kControlProgId, L"rsa2048.atl-progid.signed.xml"},
                 {L"{03B2AFF0-FFD7-411A-854D-1182C70AE728}", L"rsa2048.atl-class-identity.signed.xml"}};
    const std::wstring thumbprint = Rsa2048Certificate().thumbprint;
    for (const auto& name : names) {
        SCOPED_TRACE(name.text);
        const UniqueWindow host = HostWindow(name.text);
        ASSERT_TRUE(host) << GetLastError();
        const ComPtr<IDispatch> control = Hosted(host);
        ASSERT_TRUE(control);
        CLSID clsid{};
        ASSERT_EQ(control.query<IPersist>(IID_IPersist)->GetClassID(&clsid), S_OK);
        EXPECT_TRUE(IsEqualGUID(clsid, CLSID_QuillforgePennaAX));

        BoxWatcher boxes;
        DispatchCall selected = GetProperty(control.get(), L"IsCertificateSelected");
        ASSERT_EQ(selected.hr, S_OK);
        ASSERT_EQ(V_VT(selected.result.get()), VT_BOOL);
        EXPECT_EQ(V_BOOL(selected.result.get()), VARIANT_FALSE);
        EXPECT_TRUE(BoolOf(
            CallMethod(control.get(), L"SelectCertificateByThumbprint", {StringValue(thumbprint.c_str()).get()})));
        EXPECT_TRUE(BoolOf(GetProperty(control.get(), L"IsCertificateSelected")));
        EXPECT_TRUE(BoolOf(CallMethod(control.get(), L"Sign", {StringValue(L"<host>AtlAxWin</host>").get()})));
        EXPECT_TRUE(boxes.Boxes().empty());
        const std::wstring signedXml = TextOf(*GetProperty(control.get(), L"SignedXml").result.get());
        EXPECT_EQ(signedXml.rfind(L"<host>AtlAxWin<Signature ", 0), 0u) << signedXml.substr(0, 80);
        out.Write(name.file, signedXml);

        // A document that does not parse: one box, and the host goes on.
        EXPECT_FALSE(BoolOf(CallMethod(control.get(), L"Sign", {StringValue(L"<host>").get()})));
        const auto shown = boxes.Boxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, L"QuillforgePennaLiteAX");
        EXPECT_EQ(shown[0].text, L"Error parsing XML document!");
    }
}

}  // namespace
