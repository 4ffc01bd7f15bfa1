// The About box and property page templates as stored in the module.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <vector>

#include "DialogTemplateReader.h"
#include "ResourceModule.h"

namespace {

// Ordinals that a template can store in place of a class name. The reader returns them in
// windowClass.ordinal.
constexpr WORD kStaticClass = 0x0082;
constexpr WORD kButtonClass = 0x0080;

// The id has the full 32 bits that an extended template stores, so the label's 0xFFFFFFFF compares
// without narrowing.
struct ExpectedItem {
    DWORD id;
    WORD windowClass;
    const wchar_t* text;
    short x, y, cx, cy;
    DWORD style;
};

struct ExpectedDialog {
    WORD resourceId;
    DWORD style;
    short x, y, cx, cy;
    const wchar_t* title;
    std::vector<ExpectedItem> items;
};

// Positions and sizes are in dialog units, not pixels. Both styles contain the DS_SETFONT bit
// (0x40), which makes the reader fill in the font fields that the test checks. A dialog with an
// empty item list must have no controls at all.
const ExpectedDialog kDialogs[] = {
    {1,
     0x80C800C0,
     34,
     22,
     231,
     63,
     L"About QuillforgePennaAX Control",
     {{0xFFFFFFFF, kStaticClass, L"Xml Signature ActiveX Control, Version 1.0", 7, 7, 170, 8, 0x50020000},
      {IDOK, kButtonClass, L"OK", 192, 7, 32, 16, 0x50030001}}},
    {200, 0x40000040, 0, 0, 250, 62, L"", {}},
};

// GoogleTest finds this overload through the argument's type and uses it in messages. Without it,
// a failing case would be shown as the raw bytes of the struct.
void PrintTo(const ExpectedDialog& dialog, std::ostream* out)
{
    *out << "dialog " << dialog.resourceId;
}

class DialogResource : public testing::TestWithParam<ExpectedDialog> {};

TEST_P(DialogResource, MatchesItsLayout)
{
    const ExpectedDialog& expected = GetParam();
    ResourceModule module;
    // Asserted rather than expected, because the lookup below needs a loaded module, just as the
    // parser needs the bytes that it finds.
    ASSERT_NE(module.get(), nullptr);
    ResourceBytes bytes = module.Find(RT_DIALOG, MAKEINTRESOURCEW(expected.resourceId));
    ASSERT_NE(bytes.data, nullptr);

    DialogTemplate dialog = ParseDialogTemplate(bytes.data, bytes.size);
    EXPECT_EQ(dialog.helpId, 0u);
    EXPECT_EQ(dialog.exStyle, 0u);
    EXPECT_EQ(dialog.style, expected.style);
    EXPECT_EQ(dialog.x, expected.x);
    EXPECT_EQ(dialog.y, expected.y);
    EXPECT_EQ(dialog.cx, expected.cx);
    EXPECT_EQ(dialog.cy, expected.cy);
    // Ordinal and name are checked together, since the reader fills at most one of them. Zero and
    // empty mean that the template names no menu, and below that it names no window class of its
    // own.
    EXPECT_EQ(dialog.menu.ordinal, 0);
    EXPECT_EQ(dialog.menu.name, L"");
    EXPECT_EQ(dialog.windowClass.ordinal, 0);
    EXPECT_EQ(dialog.windowClass.name, L"");
    EXPECT_EQ(dialog.title, expected.title);
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.weight, 0);
    EXPECT_EQ(dialog.italic, 0);
    EXPECT_EQ(dialog.charset, 0);
    EXPECT_EQ(dialog.typeface, L"MS Sans Serif");

    // Must stop the test on a mismatch: the loop indexes both lists by the expected count and
    // would run past the end of a shorter dialog.items.
    ASSERT_EQ(dialog.items.size(), expected.items.size());
    for (size_t index = 0; index < expected.items.size(); ++index) {
        const DialogItem& item = dialog.items[index];
        const ExpectedItem& want = expected.items[index];
        SCOPED_TRACE(testing::Message() << "control " << index);
        EXPECT_EQ(item.id, want.id);
        EXPECT_EQ(item.windowClass.ordinal, want.windowClass);
        EXPECT_EQ(item.text.ordinal, 0);
        EXPECT_EQ(item.text.name, want.text);
        EXPECT_EQ(item.x, want.x);
        EXPECT_EQ(item.y, want.y);
        EXPECT_EQ(item.cx, want.cx);
        EXPECT_EQ(item.cy, want.cy);
        EXPECT_EQ(item.style, want.style);
        EXPECT_EQ(item.exStyle, 0u);
        EXPECT_EQ(item.helpId, 0u);
        EXPECT_EQ(item.extraCount, 0);
    }
}

// The suffix comes from the resource id, giving Dialog1 and Dialog200. Test names must be unique,
// so an id may appear only once in kDialogs.
INSTANTIATE_TEST_SUITE_P(Module, DialogResource, testing::ValuesIn(kDialogs),
                         [](const testing::TestParamInfo<ExpectedDialog>& info) {
                             return "Dialog" + std::to_string(info.param.resourceId);
                         });

// The reader itself must notice a template that stops short, or a damaged
// resource could pass the checks above by reading beyond its end.
TEST(DialogTemplateReader, RejectsEveryTruncation)
{
    ResourceModule module;
    ResourceBytes bytes = module.Find(RT_DIALOG, MAKEINTRESOURCEW(1));
    ASSERT_NE(bytes.data, nullptr);
    // Only the alignment padding after the last control may be missing.
    DWORD shortest = 0;
    // Tries every length from 0 upwards and stops at the first one the reader accepts. Any other
    // exception type than runtime_error leaves the loop and fails the test.
    while (shortest < bytes.size) {
        try {
            ParseDialogTemplate(bytes.data, shortest);
            break;
        } catch (const std::runtime_error&) {
            ++shortest;
        }
    }
    // For a resource of 120 bytes, the first accepted length must be 117 or more. If no shorter
    // length parses, the loop ends at the full size, untried, so the next check is needed to show
    // that the whole resource does parse.
    EXPECT_GE(shortest + 3, bytes.size);
    EXPECT_NO_THROW(ParseDialogTemplate(bytes.data, bytes.size));
}

}  // namespace
