// A start-up that fails for real: run with Wine's DSS provider disabled, so
// the XML-security library cannot create its CryptoAPI provider.
#include "BoxWatcher.h"

#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

namespace {

constexpr wchar_t kModule[] = L"QuillforgePennaLiteAX.dll";

TEST(StartupFailure, RefusesTheLoadWithOneBoxEveryTime)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        BoxWatcher boxes;
        EXPECT_EQ(LoadLibraryW(kModule), nullptr) << "attempt " << attempt;
        EXPECT_EQ(GetModuleHandleW(kModule), nullptr);
        const auto shown = boxes.Boxes();
        ASSERT_EQ(shown.size(), 1u) << "attempt " << attempt;
        EXPECT_EQ(shown[0].title, L"QuillforgePennaLiteAX");
        EXPECT_EQ(shown[0].icon, static_cast<UINT>(MB_ICONERROR));
        EXPECT_EQ(shown[0].text, L"WinCAPICryptoProvider() - Error obtaining default PROV_DSS");
    }
    // The process is sound: the platform's own providers still work.
    HCRYPTPROV provider = 0;
    ASSERT_TRUE(CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
    CryptReleaseContext(provider, 0);
}

}  // namespace
