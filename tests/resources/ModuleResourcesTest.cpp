// Strings, pictures, manifest and version block carried by the module, and
// the language every resource is stored in.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ResourceModule.h"

namespace {

constexpr WORD kUsEnglish = 0x0409;

// With a buffer size of 0, LoadStringW copies nothing: it stores a pointer to the resource's own
// text, hence the cast of the pointer's address. That text has no terminator, so the returned
// length must bound it. A missing string gives length 0 and comes back empty.
std::wstring LoadText(HMODULE module, UINT id)
{
    const wchar_t* text = nullptr;
    int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 ? std::wstring(text, length) : std::wstring();
}

TEST(ModuleStrings, HoldTheirTexts)
{
    struct Case {
        UINT id;
        const wchar_t* text;
    };
    const Case cases[] = {
        {1, L"QuillforgePennaAX Control"},
        {2, L"QuillforgePennaAX Property Page"},
        {200, L"General"},
    };
    ResourceModule module;
    ASSERT_NE(module.get(), nullptr);
    for (const Case& c : cases)
        EXPECT_EQ(LoadText(module.get(), c.id), c.text) << "string " << c.id;
    EXPECT_EQ(LoadText(module.get(), 3), L"") << "no string beyond the three";
}

// The caller's vector travels through the LONG_PTR argument. TRUE keeps the enumeration going, so
// a second language would be collected too.
BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found)
{
    reinterpret_cast<std::vector<WORD>*>(found)->push_back(language);
    return TRUE;
}

// A resource name is either an integer id or a pointer to a string. Just the integers are kept,
// since their value still means something after the callback returns.
BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found)
{
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<UINT_PTR>*>(found)->push_back(reinterpret_cast<UINT_PTR>(name));
    return TRUE;
}

TEST(ModuleResources, AreUsEnglishOnly)
{
    struct Case {
        LPCWSTR type;
        WORD id;
    };
    // Strings are stored in blocks of 16, and the resource id of a block is id / 16 + 1. Strings 1
    // and 2 therefore lie in block 1, and string 200 in block 200 / 16 + 1 = 13.
    const Case cases[] = {
        {L"TYPELIB", 1}, {RT_DIALOG, 1}, {RT_DIALOG, 200},   {RT_STRING, 1},   {RT_STRING, 13},
        {RT_BITMAP, 1},  {RT_ICON, 1},   {RT_GROUP_ICON, 1}, {RT_MANIFEST, 2}, {RT_VERSION, 1},
    };
    ResourceModule module;
    ASSERT_NE(module.get(), nullptr);
    for (const Case& c : cases) {
        std::vector<WORD> languages;
        EnumResourceLanguagesW(module.get(), c.type, MAKEINTRESOURCEW(c.id), CollectLanguage,
                               reinterpret_cast<LONG_PTR>(&languages));
        // Comparing whole vectors covers both failures: a missing resource leaves the list empty,
        // and a further language makes it longer than one.
        EXPECT_EQ(languages, std::vector<WORD>{kUsEnglish}) << "resource " << c.id;
    }
}

TEST(ModuleResources, CarryOneManifestOnly)
{
    ResourceModule module;
    std::vector<UINT_PTR> names;
    EnumResourceNamesW(module.get(), RT_MANIFEST, CollectName, reinterpret_cast<LONG_PTR>(&names));
    // Id 2 is the manifest id customary for a DLL; a program uses 1.
    EXPECT_EQ(names, std::vector<UINT_PTR>{2});

    ResourceBytes bytes = module.Find(RT_MANIFEST, MAKEINTRESOURCEW(2));
    ASSERT_NE(bytes.data, nullptr);
    // Resource bytes carry no terminator, so the string is built from the size. The comparison is
    // then exact to the byte, final newline included.
    const std::string manifest(reinterpret_cast<const char*>(bytes.data), bytes.size);
    EXPECT_EQ(manifest, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                        "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"/>\n");
}

// Copying the header out avoids any demand on the alignment of the resource bytes. The caller must
// first check that a whole header is there.
BITMAPINFOHEADER HeaderAt(const BYTE* data)
{
    BITMAPINFOHEADER header;
    std::memcpy(&header, data, sizeof header);
    return header;
}

TEST(ToolboxBitmap, IsSixteenByFifteenInSixteenColours)
{
    ResourceModule module;
    ResourceBytes bytes = module.Find(RT_BITMAP, MAKEINTRESOURCEW(1));
    ASSERT_NE(bytes.data, nullptr);
    ASSERT_GE(bytes.size, sizeof(BITMAPINFOHEADER));
    // A bitmap resource has no BITMAPFILEHEADER, unlike a .bmp file, so the info header stands at
    // offset 0.
    BITMAPINFOHEADER header = HeaderAt(bytes.data);
    EXPECT_EQ(header.biSize, sizeof(BITMAPINFOHEADER));
    EXPECT_EQ(header.biWidth, 16);
    EXPECT_EQ(header.biHeight, 15);
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 4);
    EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
    // For a 4-bit image, 0 stands for the full palette of 2^4 = 16 colours, so both values
    // describe the same picture.
    EXPECT_TRUE(header.biClrUsed == 0 || header.biClrUsed == 16) << header.biClrUsed;
    // Header, a full 16-entry palette, then 15 rows of 8 bytes (16 pixels at 4 bits).
    EXPECT_EQ(bytes.size, sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD) + 15 * 8);

    // LR_CREATEDIBSECTION keeps the stored 4 bits per pixel; without it the bitmap would be
    // converted to suit the display. The zero sizes, without LR_DEFAULTSIZE, ask for the stored
    // size.
    HBITMAP bitmap =
        static_cast<HBITMAP>(LoadImageW(module.get(), MAKEINTRESOURCEW(1), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION section{};
    // GetObjectW returns the number of bytes it filled in. Only a DIB section fills the whole
    // DIBSECTION; another bitmap yields just the smaller BITMAP part.
    EXPECT_EQ(GetObjectW(bitmap, sizeof section, &section), static_cast<int>(sizeof section));
    EXPECT_EQ(section.dsBm.bmWidth, 16);
    EXPECT_EQ(section.dsBm.bmHeight, 15);
    EXPECT_EQ(section.dsBm.bmBitsPixel, 4);
    DeleteObject(bitmap);
}

#pragma pack(push, 2)
// The start of an icon group resource, 6 bytes long, followed directly by its entries.
struct GroupIconHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
// One image of the group, 14 bytes under the 2-byte packing. With default alignment the DWORD
// would round the size up to 16, and the second entry would be read from the wrong offset.
struct GroupIconEntry {
    BYTE width;
    BYTE height;
    BYTE colourCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytesInRes;
    // The id of the RT_ICON resource that holds the image; an .ico file has a file offset in this
    // place.
    WORD id;
};
#pragma pack(pop)

TEST(ModuleIcon, HoldsThirtyTwoAndSixteenPixelImagesInSixteenColours)
{
    // The expected order of the entries in the group, larger image first.
    const BYTE sizes[] = {32, 16};

    ResourceModule module;
    ResourceBytes group = module.Find(RT_GROUP_ICON, MAKEINTRESOURCEW(1));
    ASSERT_NE(group.data, nullptr);
    ASSERT_GE(group.size, sizeof(GroupIconHeader));
    GroupIconHeader header;
    std::memcpy(&header, group.data, sizeof header);
    EXPECT_EQ(header.reserved, 0);
    EXPECT_EQ(header.type, 1);
    ASSERT_EQ(header.count, 2);
    // The group must end with its last entry: 6 + 2 * 14 = 34 bytes. This also keeps the copies in
    // the loop within the resource.
    ASSERT_EQ(group.size, sizeof header + 2 * sizeof(GroupIconEntry));

    for (int index = 0; index < 2; ++index) {
        GroupIconEntry entry;
        // Entry 0 starts at offset 6 and entry 1 at 6 + 14 = 20.
        std::memcpy(&entry, group.data + sizeof header + index * sizeof entry, sizeof entry);
        const BYTE size = sizes[index];
        SCOPED_TRACE(testing::Message() << "image " << index);
        EXPECT_EQ(entry.width, size);
        EXPECT_EQ(entry.height, size);
        EXPECT_EQ(entry.colourCount, 16);
        EXPECT_EQ(entry.planes, 1);
        EXPECT_EQ(entry.bitCount, 4);

        // The group holds descriptions alone; the pixels are a separate resource, reached through
        // the entry's id.
        ResourceBytes image = module.Find(RT_ICON, MAKEINTRESOURCEW(entry.id));
        ASSERT_NE(image.data, nullptr);
        EXPECT_EQ(image.size, entry.bytesInRes);
        ASSERT_GE(image.size, sizeof(BITMAPINFOHEADER));
        BITMAPINFOHEADER bitmap = HeaderAt(image.data);
        EXPECT_EQ(bitmap.biWidth, size);
        EXPECT_EQ(bitmap.biHeight, 2 * size) << "colour image and mask";
        EXPECT_EQ(bitmap.biBitCount, 4);
        // Header, palette, 4-bit colour rows, 1-bit mask rows padded to 4 bytes.
        const DWORD maskRow = ((size + 31) / 32) * 4;
        // For 32 pixels this is 40 + 64 + 512 + 32 * 4 = 744 bytes. For 16 pixels it is 40 + 64 +
        // 128 + 16 * 4 = 296, as a 2-byte mask row is also padded to 4.
        EXPECT_EQ(image.size, sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD) + size * size / 2 + size * maskRow);

        // The group lets the system pick the image of each size.
        EXPECT_EQ(LookupIconIdFromDirectoryEx(const_cast<BYTE*>(group.data), TRUE, size, size, LR_DEFAULTCOLOR),
                  entry.id);
    }
}

// Reads the version block from the file on disk, by path, without a ResourceModule. The fixture is
// built anew for each test, so each one gets its own copy of the block.
class VersionBlock : public testing::Test {
protected:
    void SetUp() override
    {
        const std::wstring path = ModulePath();
        DWORD ignored = 0;
        DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // filled block.
        ASSERT_GT(size, 0u) << GetLastError();
        m_block.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, m_block.data()));
    }

    // The result points into m_block, so it must not be used after the block is resized or
    // destroyed. The unit of the length depends on the path: bytes for the fixed part and the
    // translation, characters for a string value. Null means that the block has no such entry.
    const void* Query(const wchar_t* path, UINT* length)
    {
        void* value = nullptr;
        if (!VerQueryValueW(m_block.data(), path, &value, length))
            return nullptr;
        return value;
    }

    std::vector<BYTE> m_block;
};

TEST_F(VersionBlock, FixedPartDescribesAWin32Dll)
{
    UINT length = 0;
    auto fixed = static_cast<const VS_FIXEDFILEINFO*>(Query(L"\\", &length));
    ASSERT_NE(fixed, nullptr);
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    // The mask tells which bits of dwFileFlags count. With those valid and the flags 0, the file
    // is marked neither as a debug nor as a prerelease build.
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    EXPECT_EQ(fixed->dwFileSubtype, 0u);
}

TEST_F(VersionBlock, TranslationIsUsEnglishInCodePage1252)
{
    UINT length = 0;
    auto translation = static_cast<const WORD*>(Query(L"\\VarFileInfo\\Translation", &length));
    ASSERT_NE(translation, nullptr);
    // One pair of language and code page is 4 bytes; a second translation would double that.
    ASSERT_EQ(length, 2 * sizeof(WORD));
    EXPECT_EQ(translation[0], 0x0409);
    // 0x04E4 is 1252 in decimal.
    EXPECT_EQ(translation[1], 0x04E4);
}

TEST_F(VersionBlock, StringTableHoldsTheProductTexts)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
    };
    const Case cases[] = {
        {L"CompanyName", L"Quillforge"},
        {L"FileDescription", L"Xml Digital Signature Component"},
        {L"FileVersion", L"1.0.0.1"},
        {L"InternalName", L"QuillforgePennaAX.dll"},
        {L"LegalCopyright", L"Copyright (C) 2026 Quillforge"},
        {L"OriginalFilename", L"QuillforgePennaAX.dll"},
        {L"ProductName", L"XML Digital Signature ActiveX Component"},
        {L"ProductVersion", L"1.0.0.1"},
    };
    for (const Case& c : cases) {
        // The table's key is the translation pair written as eight hex digits: language 0409, then
        // code page 04e4.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + c.name;
        UINT length = 0;
        auto value = static_cast<const wchar_t*>(Query(path.c_str(), &length));
        ASSERT_NE(value, nullptr) << "missing " << testing::PrintToString(std::wstring(c.name));
        EXPECT_EQ(std::wstring(value), c.value);
    }
}

}  // namespace
