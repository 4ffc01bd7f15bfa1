// Loading and unloading the module: start-up and shutdown of the XML
// libraries on every load, the class-object exports.
#include <windows.h>
#include <unknwn.h>

#include <gtest/gtest.h>

namespace {

constexpr wchar_t kModule[] = L"QuillforgePennaLiteAX.dll";

using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
using CanUnloadNowFn = HRESULT(WINAPI*)();

template <class Fn>
Fn Export(HMODULE module, int ordinal)
{
    // A missing ordinal gives a null pointer, which the caller has to check before calling.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}

TEST(ModuleLifetime, LoadsAndUnloadsManyTimes)
{
    for (int cycle = 0; cycle < 50; ++cycle) {
        HMODULE module = LoadLibraryW(kModule);
        ASSERT_NE(module, nullptr) << "cycle " << cycle << ", error " << GetLastError();
        ASSERT_TRUE(FreeLibrary(module));
    }
    // Each load was matched by one FreeLibrary, so a handle found here means that something still
    // holds a reference to the module.
    EXPECT_EQ(GetModuleHandleW(kModule), nullptr);
}

TEST(ModuleLifetime, UnknownClassIsNotAvailable)
{
    HMODULE module = LoadLibraryW(kModule);
    ASSERT_NE(module, nullptr);
    // The exports are looked up by number, so the module must keep 1 and 2 for these two
    // functions.
    auto getClassObject = Export<GetClassObjectFn>(module, 2);
    auto canUnloadNow = Export<CanUnloadNowFn>(module, 1);
    ASSERT_NE(getClassObject, nullptr);
    ASSERT_NE(canUnloadNow, nullptr);

    const CLSID unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    // Starts non-null, so a null afterwards proves that the refused call cleared it.
    void* object = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(getClassObject(unknown, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    // The refused request must not leave an object or lock counted.
    EXPECT_EQ(canUnloadNow(), S_OK);
    FreeLibrary(module);
}

}  // namespace
