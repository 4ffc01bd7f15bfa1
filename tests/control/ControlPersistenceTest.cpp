// The control's persisted state in the three media containers use: a property
// bag (a page's <param> elements), a stream and a storage.
#include "ControlModule.h"
#include "TestPropertyBag.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <olectl.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The version that a save writes, whatever version the control was loaded from.
constexpr LONG kVersion = 0x10000;

// Asks the control for one of its persistence or OLE interfaces. Most callers use the result at
// once, so the control must exist and offer the interface.
template <class Interface>
ComPtr<Interface> As(const ComPtr<IDispatch>& control, REFIID iid)
{
    return control.query<Interface>(iid);
}

SIZEL ExtentOf(const ComPtr<IDispatch>& control)
{
    // Starts at -1, a size that no test expects: the result of GetExtent is not looked at, and a
    // call that fills nothing in shows up in the comparison.
    SIZEL extent{-1, -1};
    As<IOleObject>(control, IID_IOleObject)->GetExtent(DVASPECT_CONTENT, &extent);
    return extent;
}

// Takes the extent by value because SetExtent wants a pointer to a SIZEL it may write to; the
// caller's constant stays untouched.
HRESULT SetExtentOf(const ComPtr<IDispatch>& control, SIZEL extent)
{
    return As<IOleObject>(control, IID_IOleObject)->SetExtent(DVASPECT_CONTENT, &extent);
}

// S_OK stands for modified and S_FALSE for unmodified, so the tests compare the exact code.
HRESULT IsDirty(const ComPtr<IDispatch>& control)
{
    return As<IPersistStreamInit>(control, IID_IPersistStreamInit)->IsDirty();
}

// The value a bag holds as a number; -1 where it is no VT_I4.
LONG NumberIn(const TestPropertyBag& bag, const wchar_t* name)
{
    const VARIANT& value = bag.Value(name);
    return V_VT(&value) == VT_I4 ? V_I4(&value) : -1;
}

ComPtr<IStream> NewStream()
{
    // The stream owns its memory: TRUE makes it free the block with its last reference.
    ComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
    return stream;
}

// Reading and writing share one position, which a save leaves behind the bytes it wrote. A load
// without this step would start there and find nothing.
void Rewind(IStream* stream)
{
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
}

// Reads the whole stream from its start, wherever it stood, and leaves it at the end. A caller
// that wants to load from it afterwards has to rewind it first.
std::vector<BYTE> BytesOf(IStream* stream)
{
    STATSTG stat{};
    // STATFLAG_NONAME leaves out the name, which the caller would otherwise have to free.
    stream->Stat(&stat, STATFLAG_NONAME);
    std::vector<BYTE> bytes(static_cast<size_t>(stat.cbSize.QuadPart));
    Rewind(stream);
    ULONG read = 0;
    stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    bytes.resize(read);
    return bytes;
}

// A stream holding the bytes, positioned at its start.
ComPtr<IStream> StreamOf(const std::vector<BYTE>& bytes)
{
    ComPtr<IStream> stream = NewStream();
    stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
    Rewind(stream.get());
    return stream;
}

// A compound file in memory.
ComPtr<IStorage> NewStorage()
{
    // The storage keeps its own reference to these bytes, so they live on after this pointer goes.
    // If either step fails, the storage returned is null.
    ComPtr<ILockBytes> bytes;
    ComPtr<IStorage> storage;
    if (SUCCEEDED(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.put())))
        StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                     storage.put());
    return storage;
}

// What a container keeps of one saved control, in each medium.
struct SavedState {
    TestPropertyBag bag;
    ComPtr<IStream> stream = NewStream();
    ComPtr<IStorage> storage = NewStorage();
};

// One medium: how a container starts a new control in it, saves the control
// into it and loads a control from it.
struct Medium {
    // The lambdas of the table below capture nothing and so convert to these plain function
    // pointers; what they need comes in through state.
    const char* name;
    HRESULT (*initNew)(const ComPtr<IDispatch>& control, SavedState& state);
    HRESULT (*save)(const ComPtr<IDispatch>& control, SavedState& state);
    HRESULT (*load)(const ComPtr<IDispatch>& control, SavedState& state);
};

// Lets one test run over all three media. Each save passes TRUE for clearing the modified mark, or
// for the storage for saving to the same one, so a control is unmodified after any of them.
const Medium kMedia[] = {
    {"property bag",
     [](const ComPtr<IDispatch>& control, SavedState&) {
         return As<IPersistPropertyBag>(control, IID_IPersistPropertyBag)->InitNew();
     },
     [](const ComPtr<IDispatch>& control, SavedState& state) {
         return As<IPersistPropertyBag>(control, IID_IPersistPropertyBag)->Save(&state.bag, TRUE, TRUE);
     },
     [](const ComPtr<IDispatch>& control, SavedState& state) {
         return As<IPersistPropertyBag>(control, IID_IPersistPropertyBag)->Load(&state.bag, nullptr);
     }},
    {"stream",
     [](const ComPtr<IDispatch>& control, SavedState&) {
         return As<IPersistStreamInit>(control, IID_IPersistStreamInit)->InitNew();
     },
     [](const ComPtr<IDispatch>& control, SavedState& state) {
         return As<IPersistStreamInit>(control, IID_IPersistStreamInit)->Save(state.stream.get(), TRUE);
     },
     [](const ComPtr<IDispatch>& control, SavedState& state) {
         // The save has left the stream at its end.
         Rewind(state.stream.get());
         return As<IPersistStreamInit>(control, IID_IPersistStreamInit)->Load(state.stream.get());
     }},
    {"storage",
     [](const ComPtr<IDispatch>& control, SavedState& state) {
         // A storage is handed over at the start already, while the bag and the stream are first
         // seen at a save or a load.
         return As<IPersistStorage>(control, IID_IPersistStorage)->InitNew(state.storage.get());
     },
     [](const ComPtr<IDispatch>& control, SavedState& state) {
         auto persist = As<IPersistStorage>(control, IID_IPersistStorage);
         const HRESULT hr = persist->Save(state.storage.get(), TRUE);
         // A storage save has two steps: after Save the control must wait for SaveCompleted before
         // it may write to the storage again. Null says that it goes on with the storage it has.
         // After a failed Save there is nothing to complete.
         return SUCCEEDED(hr) ? persist->SaveCompleted(nullptr) : hr;
     },
     [](const ComPtr<IDispatch>& control, SavedState& state) {
         return As<IPersistStorage>(control, IID_IPersistStorage)->Load(state.storage.get());
     }},
};

class ControlPersistence : public ::testing::Test {
protected:
    // A fatal failure here keeps the test's body from running, so no test works with a module that
    // is not loaded.
    void SetUp() override { ASSERT_TRUE(m_module.Loaded()); }

    ComPtr<IDispatch> NewControl() const { return m_module.CreateControl(); }

    // The order matters: members are built from the top down and destroyed from the bottom up, so
    // the session begins before the module is loaded and ends after it is gone.
    OleSession m_ole;
    ControlModule m_module;
};

TEST_F(ControlPersistence, NewControlSavesItsVersionExtentAndNoStockProperties)
{
    ComPtr<IDispatch> control = NewControl();
    ASSERT_TRUE(control);
    auto persist = As<IPersistPropertyBag>(control, IID_IPersistPropertyBag);
    ASSERT_TRUE(persist);
    ASSERT_EQ(persist->InitNew(), S_OK);
    // 100 x 50 pixels at 96 dots per inch, in HIMETRIC.
    const SIZEL extent = ExtentOf(control);
    // An inch has 2540 HIMETRIC units. 100 * 2540 / 96 is 2645.83, which MulDiv rounds to 2646,
    // and 50 pixels give 1323; plain integer division would cut them to 2645 and 1322.
    EXPECT_EQ(extent.cx, MulDiv(100, 2540, 96));
    EXPECT_EQ(extent.cy, MulDiv(50, 2540, 96));

    TestPropertyBag bag;
    ASSERT_EQ(persist->Save(&bag, TRUE, TRUE), S_OK);
    // The names are compared as one string, so a further saved property fails the test too.
    EXPECT_EQ(bag.Names(), L"_ExtentX _ExtentY _StockProps _Version");
    EXPECT_EQ(NumberIn(bag, L"_Version"), kVersion);
    EXPECT_EQ(NumberIn(bag, L"_ExtentX"), extent.cx);
    EXPECT_EQ(NumberIn(bag, L"_ExtentY"), extent.cy);
    EXPECT_EQ(NumberIn(bag, L"_StockProps"), 0);
    // The control must let go of the bag when the save is over.
    EXPECT_EQ(bag.References(), 0);
}

TEST_F(ControlPersistence, SetExtentIsSavedAndANewControlLoadsIt)
{
    // Differs from the default of 2646 x 1323 in both directions, so a control that loaded nothing
    // cannot pass.
    const SIZEL extent{5000, 3000};
    for (const Medium& medium : kMedia) {
        SCOPED_TRACE(medium.name);
        SavedState state;
        ComPtr<IDispatch> saved = NewControl();
        ASSERT_EQ(medium.initNew(saved, state), S_OK);
        // Has to follow initNew, which sets the extent back to its default.
        ASSERT_EQ(SetExtentOf(saved, extent), S_OK);
        ASSERT_EQ(medium.save(saved, state), S_OK);

        ComPtr<IDispatch> loaded = NewControl();
        ASSERT_EQ(medium.load(loaded, state), S_OK);
        EXPECT_EQ(ExtentOf(loaded).cx, extent.cx);
        EXPECT_EQ(ExtentOf(loaded).cy, extent.cy);
        // Loading sets values but is no change by the user, so the control starts unmodified.
        EXPECT_EQ(IsDirty(loaded), S_FALSE);
    }

    // In the bag, under their names.
    ComPtr<IDispatch> control = NewControl();
    auto persist = As<IPersistPropertyBag>(control, IID_IPersistPropertyBag);
    ASSERT_EQ(persist->InitNew(), S_OK);
    ASSERT_EQ(SetExtentOf(control, extent), S_OK);
    TestPropertyBag bag;
    ASSERT_EQ(persist->Save(&bag, TRUE, TRUE), S_OK);
    EXPECT_EQ(NumberIn(bag, L"_ExtentX"), extent.cx);
    EXPECT_EQ(NumberIn(bag, L"_ExtentY"), extent.cy);
}

// A container keeps many objects in one stream: each reads exactly its own part.
TEST_F(ControlPersistence, ControlsSavedOneAfterAnotherInOneStreamLoadInOrder)
{
    // Four different numbers, so a control that read its neighbour's part or swapped width and
    // height is found out.
    const SIZEL extents[] = {{1000, 2000}, {3000, 4000}};
    ComPtr<IStream> stream = NewStream();
    for (const SIZEL& extent : extents) {
        ComPtr<IDispatch> control = NewControl();
        auto persist = As<IPersistStreamInit>(control, IID_IPersistStreamInit);
        ASSERT_EQ(persist->InitNew(), S_OK);
        ASSERT_EQ(SetExtentOf(control, extent), S_OK);
        ASSERT_EQ(persist->Save(stream.get(), TRUE), S_OK);
    }
    // Rewound once only: the second load begins where the first one stopped. If the first read a
    // byte too many or too few, the second would start in the wrong place.
    Rewind(stream.get());
    for (const SIZEL& extent : extents) {
        ComPtr<IDispatch> control = NewControl();
        ASSERT_EQ(As<IPersistStreamInit>(control, IID_IPersistStreamInit)->Load(stream.get()), S_OK);
        EXPECT_EQ(ExtentOf(control).cx, extent.cx);
        EXPECT_EQ(ExtentOf(control).cy, extent.cy);
    }
}

TEST_F(ControlPersistence, StreamStaysWithinTheAnnouncedSize)
{
    ComPtr<IDispatch> control = NewControl();
    auto persist = As<IPersistStreamInit>(control, IID_IPersistStreamInit);
    ASSERT_EQ(persist->InitNew(), S_OK);
    ULARGE_INTEGER announced{};
    // A container may set aside just this much room before it saves, so the figure may be too
    // large but never too small.
    ASSERT_EQ(persist->GetSizeMax(&announced), S_OK);
    ComPtr<IStream> stream = NewStream();
    ASSERT_EQ(persist->Save(stream.get(), TRUE), S_OK);
    const std::vector<BYTE> bytes = BytesOf(stream.get());
    EXPECT_FALSE(bytes.empty());
    EXPECT_LE(bytes.size(), announced.QuadPart);
}

TEST_F(ControlPersistence, StateOfAnotherVersionLoadsAndIsSavedAsTheCurrentOne)
{
    // One version well above the current one, one just above it and one below. None of them is
    // refused, and none is carried over into the next save.
    for (LONG version : {0x20000L, 0x10001L, 0x0L}) {
        SCOPED_TRACE(version);
        TestPropertyBag stored;
        stored.Put(L"_Version", IntValue(version));
        stored.Put(L"_ExtentX", IntValue(4000));
        stored.Put(L"_ExtentY", IntValue(2000));
        stored.Put(L"_StockProps", IntValue(0));

        ComPtr<IDispatch> control = NewControl();
        auto persist = As<IPersistPropertyBag>(control, IID_IPersistPropertyBag);
        ASSERT_EQ(persist->Load(&stored, nullptr), S_OK);
        EXPECT_EQ(ExtentOf(control).cx, 4000);
        EXPECT_EQ(ExtentOf(control).cy, 2000);

        TestPropertyBag saved;
        ASSERT_EQ(persist->Save(&saved, TRUE, TRUE), S_OK);
        EXPECT_EQ(NumberIn(saved, L"_Version"), kVersion);
        EXPECT_EQ(NumberIn(saved, L"_ExtentX"), 4000);
        EXPECT_EQ(NumberIn(saved, L"_ExtentY"), 2000);
    }
}

// A page's <param> values arrive as strings; absent or unreadable ones leave the default.
TEST_F(ControlPersistence, BagValuesConvertAndMissingOnesTakeTheDefault)
{
    // Taken from a control that was never initialised, which already has the default extent.
    const SIZEL defaults = ExtentOf(NewControl());
    const struct {
        const char* name;
        const wchar_t* extentX;  // null: not in the bag
        const wchar_t* extentY;
        SIZEL expected;
    } cases[] = {
        {"strings", L"4000", L"2000", {4000, 2000}},
        {"only the width", L"4000", nullptr, {4000, defaults.cy}},
        {"empty bag", nullptr, nullptr, defaults},
        {"not a number", L"wide", L"2000", {defaults.cx, 2000}},
    };
    // Each value stands for itself: "wide" does not convert, so the width stays at its default
    // while the height becomes 2000, and Load still answers S_OK.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPropertyBag stored;
        if (c.extentX)
            stored.Put(L"_ExtentX", StringValue(c.extentX));
        if (c.extentY)
            stored.Put(L"_ExtentY", StringValue(c.extentY));
        ComPtr<IDispatch> control = NewControl();
        ASSERT_EQ(As<IPersistPropertyBag>(control, IID_IPersistPropertyBag)->Load(&stored, nullptr), S_OK);
        EXPECT_EQ(ExtentOf(control).cx, c.expected.cx);
        EXPECT_EQ(ExtentOf(control).cy, c.expected.cy);
        EXPECT_EQ(stored.References(), 0);
    }
}

// Accepts the general failure or an error code of the storage facility, as a stream or storage
// reports them. Any other failure, such as a bad pointer, does not count as a proper rejection.
bool IsLoadFailure(HRESULT hr)
{
    return hr == E_FAIL || (FAILED(hr) && HRESULT_FACILITY(hr) == FACILITY_STORAGE);
}

TEST_F(ControlPersistence, DamagedStreamsAreRejectedAndTheControlStaysUsable)
{
    const SIZEL extent{5000, 3000};
    ComPtr<IDispatch> saver = NewControl();
    auto saverPersist = As<IPersistStreamInit>(saver, IID_IPersistStreamInit);
    // One good state is saved first; most of the damaged ones are cut from its bytes, and it later
    // serves to show that the control has recovered.
    ASSERT_EQ(saverPersist->InitNew(), S_OK);
    ASSERT_EQ(SetExtentOf(saver, extent), S_OK);
    ComPtr<IStream> good = NewStream();
    ASSERT_EQ(saverPersist->Save(good.get(), TRUE), S_OK);
    const std::vector<BYTE> saved = BytesOf(good.get());
    // Makes sure that cutting four bytes off the end below stays within the vector and leaves
    // something over.
    ASSERT_GT(saved.size(), 4u);

    const std::string html = "<html><body>not a control</body></html>";
    const struct {
        const char* name;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"empty", {}},
        {"last byte missing", std::vector<BYTE>(saved.begin(), saved.end() - 1)},
        {"last value missing", std::vector<BYTE>(saved.begin(), saved.end() - 4)},
        // NOLINTNEXTLINE(bugprone-narrowing-conversions): half of a saved control, a few bytes
        {"first half", std::vector<BYTE>(saved.begin(), saved.begin() + saved.size() / 2)},
        {"foreign text", std::vector<BYTE>(html.begin(), html.end())},
        {"zeros", std::vector<BYTE>(saved.size(), 0)},
    };
    const SIZEL defaults = ExtentOf(NewControl());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new control for each case, so what one damaged stream did cannot affect the next.
        ComPtr<IDispatch> control = NewControl();
        auto persist = As<IPersistStreamInit>(control, IID_IPersistStreamInit);
        ComPtr<IStream> damaged = StreamOf(c.bytes);
        const HRESULT hr = persist->Load(damaged.get());
        EXPECT_TRUE(IsLoadFailure(hr)) << std::hex << hr;
        // Nothing of a half-read state is kept.
        EXPECT_EQ(ExtentOf(control).cx, defaults.cx);
        EXPECT_EQ(ExtentOf(control).cy, defaults.cy);

        // Still usable: it loads a good state, saves, and answers through IDispatch.
        Rewind(good.get());
        // Every pass loads from the same good stream, which is why it is rewound just before.
        ASSERT_EQ(persist->Load(good.get()), S_OK);
        EXPECT_EQ(ExtentOf(control).cx, extent.cx);
        ComPtr<IStream> again = NewStream();
        EXPECT_EQ(persist->Save(again.get(), TRUE), S_OK);
        // Byte for byte the state first saved, so nothing of the damaged stream has crept into it.
        EXPECT_EQ(BytesOf(again.get()), saved);
        EXPECT_EQ(GetProperty(control.get(), L"IsCertificateSelected").hr, S_OK);
    }
}

TEST_F(ControlPersistence, StorageWithoutTheControlsStreamIsRejected)
{
    ComPtr<IStorage> empty = NewStorage();
    ASSERT_TRUE(empty);
    ComPtr<IDispatch> control = NewControl();
    // The storage itself is valid but empty, so the failure comes from the control not finding its
    // own stream in it.
    const HRESULT hr = As<IPersistStorage>(control, IID_IPersistStorage)->Load(empty.get());
    EXPECT_TRUE(IsLoadFailure(hr)) << std::hex << hr;
    // The rejected load does not stop the control from being started afresh.
    EXPECT_EQ(As<IPersistStreamInit>(control, IID_IPersistStreamInit)->InitNew(), S_OK);
}

TEST_F(ControlPersistence, DirtyFromAChangeUntilASaveThatClearsIt)
{
    ComPtr<IDispatch> control = NewControl();
    auto stream = As<IPersistStreamInit>(control, IID_IPersistStreamInit);
    ASSERT_EQ(stream->InitNew(), S_OK);
    EXPECT_EQ(IsDirty(control), S_FALSE);

    ASSERT_EQ(PutProperty(control.get(), L"SignedXml", *StringValue(L"<a/>").get()), S_OK);
    EXPECT_EQ(IsDirty(control), S_OK);
    ComPtr<IStream> target = NewStream();
    // FALSE asks for a copy that leaves the modified mark alone, so the control still counts as
    // changed until the save with TRUE. The second save adds to the same stream, which is never
    // read back here.
    ASSERT_EQ(stream->Save(target.get(), FALSE), S_OK);
    EXPECT_EQ(IsDirty(control), S_OK);
    ASSERT_EQ(stream->Save(target.get(), TRUE), S_OK);
    EXPECT_EQ(IsDirty(control), S_FALSE);

    // The same extent again is no change.
    const SIZEL extent = ExtentOf(control);
    ASSERT_EQ(SetExtentOf(control, extent), S_OK);
    EXPECT_EQ(IsDirty(control), S_FALSE);
    // A single unit is enough to count as a change.
    ASSERT_EQ(SetExtentOf(control, SIZEL{extent.cx + 1, extent.cy}), S_OK);
    EXPECT_EQ(IsDirty(control), S_OK);
    TestPropertyBag bag;
    ASSERT_EQ(As<IPersistPropertyBag>(control, IID_IPersistPropertyBag)->Save(&bag, TRUE, TRUE), S_OK);
    EXPECT_EQ(IsDirty(control), S_FALSE);

    // A storage save stays dirty until the container confirms it.
    ASSERT_EQ(PutProperty(control.get(), L"Signature", *StringValue(L"x").get()), S_OK);
    auto storage = As<IPersistStorage>(control, IID_IPersistStorage);
    ComPtr<IStorage> file = NewStorage();
    // The mark goes through SaveCompleted and not through Save, because the container may still
    // fail to commit what was written.
    ASSERT_EQ(storage->Save(file.get(), FALSE), S_OK);
    EXPECT_EQ(storage->IsDirty(), S_OK);
    ASSERT_EQ(storage->SaveCompleted(nullptr), S_OK);
    EXPECT_EQ(storage->IsDirty(), S_FALSE);
}

TEST_F(ControlPersistence, SaveThatTheContainerRefusesFailsAndKeepsTheChange)
{
    ComPtr<IDispatch> control = NewControl();
    auto persist = As<IPersistPropertyBag>(control, IID_IPersistPropertyBag);
    ASSERT_EQ(persist->InitNew(), S_OK);
    ASSERT_EQ(SetExtentOf(control, SIZEL{5000, 3000}), S_OK);
    TestPropertyBag readOnly;
    readOnly.RefuseWrites(STG_E_ACCESSDENIED);
    // The container's own code comes back unchanged, so the host can tell why the save failed.
    EXPECT_EQ(persist->Save(&readOnly, TRUE, TRUE), STG_E_ACCESSDENIED);
    // The save was asked to clear the mark, but a failed one must not: the host would otherwise
    // take the new extent as stored and lose it.
    EXPECT_EQ(IsDirty(control), S_OK);
    EXPECT_EQ(ExtentOf(control).cx, 5000);
}

// The framework accepts a second initialisation instead of answering
// E_UNEXPECTED; each one then replaces the whole state, never mixes two.
TEST_F(ControlPersistence, EachInitialisationReplacesTheWholeState)
{
    // Three different states follow on one control: 700 x 800 set by hand, this one from a bag,
    // and a width alone. After each start only values of that start or defaults may remain.
    const SIZEL extent{5000, 3000};
    TestPropertyBag stored;
    stored.Put(L"_ExtentX", IntValue(extent.cx));
    stored.Put(L"_ExtentY", IntValue(extent.cy));

    ComPtr<IDispatch> control = NewControl();
    const SIZEL defaults = ExtentOf(control);
    auto bag = As<IPersistPropertyBag>(control, IID_IPersistPropertyBag);
    ASSERT_EQ(bag->InitNew(), S_OK);
    ASSERT_EQ(SetExtentOf(control, SIZEL{700, 800}), S_OK);
    ASSERT_EQ(bag->InitNew(), S_OK);
    EXPECT_EQ(ExtentOf(control).cx, defaults.cx);
    EXPECT_EQ(IsDirty(control), S_FALSE);

    ASSERT_EQ(bag->Load(&stored, nullptr), S_OK);
    EXPECT_EQ(ExtentOf(control).cx, extent.cx);
    EXPECT_EQ(ExtentOf(control).cy, extent.cy);

    TestPropertyBag onlyWidth;
    onlyWidth.Put(L"_ExtentX", IntValue(900));
    ASSERT_EQ(bag->Load(&onlyWidth, nullptr), S_OK);
    EXPECT_EQ(ExtentOf(control).cx, 900);
    // The height goes back to its default; 3000 would mean that the previous load still showed
    // through.
    EXPECT_EQ(ExtentOf(control).cy, defaults.cy);

    // Starting anew through another interface resets the same state, since all of them work on one
    // control.
    ASSERT_EQ(As<IPersistStreamInit>(control, IID_IPersistStreamInit)->InitNew(), S_OK);
    EXPECT_EQ(ExtentOf(control).cx, defaults.cx);
    EXPECT_EQ(ExtentOf(control).cy, defaults.cy);
}

// The signature method, ShowErrors, KeepKey and VerifyTrust are the host's settings for one
// session: setting them neither makes the control modified nor changes what
// it saves.
TEST_F(ControlPersistence, SigningSettingsAreNotSaved)
{
    // Saves a control to a stream and to a bag and returns the stream's bytes with the bag's
    // names, so two controls can be compared in one step.
    const auto savedState = [](const ComPtr<IDispatch>& control) {
        ComPtr<IStream> stream = NewStream();
        EXPECT_EQ(As<IPersistStreamInit>(control, IID_IPersistStreamInit)->Save(stream.get(), TRUE), S_OK);
        TestPropertyBag bag;
        EXPECT_EQ(As<IPersistPropertyBag>(control, IID_IPersistPropertyBag)->Save(&bag, TRUE, TRUE), S_OK);
        return std::make_pair(BytesOf(stream.get()), bag.Names());
    };
    ComPtr<IDispatch> plain = NewControl();
    ASSERT_EQ(As<IPersistStreamInit>(plain, IID_IPersistStreamInit)->InitNew(), S_OK);

    ComPtr<IDispatch> set = NewControl();
    ASSERT_EQ(As<IPersistStreamInit>(set, IID_IPersistStreamInit)->InitNew(), S_OK);
    // Each setting is given a value other than the one a new control has been shown to start with,
    // where these tests show one, so a saved setting would make the two states differ.
    ASSERT_EQ(PutProperty(set.get(), L"SignatureMethod", *StringValue(L"rsa-sha512").get()), S_OK);
    ASSERT_EQ(PutProperty(set.get(), L"ShowErrors", *BoolValue(false).get()), S_OK);
    ASSERT_EQ(PutProperty(set.get(), L"KeepKey", *BoolValue(true).get()), S_OK);
    ASSERT_EQ(PutProperty(set.get(), L"VerifyTrust", *BoolValue(false).get()), S_OK);
    // Must stand before the comparison, whose saves clear the modified mark and would hide a
    // change.
    EXPECT_EQ(IsDirty(set), S_FALSE);
    EXPECT_EQ(savedState(set), savedState(plain));
}

}  // namespace
