/*
 * Checks BytesToHex on fixed byte strings, passed as pointer and length, against the exact wide
 * string expected, with no separators or prefix.
 */
#include "BytesToHex.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct HexCase {
    std::vector<BYTE> bytes;
    std::wstring hex;
};

class BytesToHexTest : public testing::TestWithParam<HexCase> {};

TEST_P(BytesToHexTest, WritesTwoUpperCaseDigitsPerByte)
{
    const HexCase& c = GetParam();
    EXPECT_EQ(BytesToHex(c.bytes.data(), static_cast<DWORD>(c.bytes.size())), c.hex);
}

// The last case has length 0 and expects an empty string.
INSTANTIATE_TEST_SUITE_P(
    Values, BytesToHexTest,
    testing::Values(HexCase{{0x00, 0x9F, 0xA0, 0xFF}, L"009FA0FF"},
                    HexCase{{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}, L"0123456789ABCDEF"}, HexCase{{}, L""}));

}  // namespace
