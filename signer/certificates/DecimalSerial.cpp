/*
 * Converts the number by repeated long division, collecting digits lowest first and reversing them
 * at the end.
 */
#include "DecimalSerial.h"

#include <algorithm>
#include <vector>

std::wstring DecimalSerial(const BYTE* littleEndian, size_t length)
{
    // Most significant byte first, leading zeros dropped.
    std::vector<BYTE> number(std::make_reverse_iterator(littleEndian + length),
                             std::make_reverse_iterator(littleEndian));
    number.erase(number.begin(), std::find_if(number.begin(), number.end(), [](BYTE b) { return b != 0; }));

    std::wstring digits;
    while (!number.empty()) {
        // One long division by 10 000: four decimal digits a pass.
        unsigned remainder = 0;
        for (BYTE& b : number) {
            const unsigned current = (remainder << 8) | b;
            // The remainder stays under 10000, so current is at most 2559999 and the quotient, at
            // most 255, fits the byte. For 01 00 00 (65536) the first pass leaves 6 and remainder
            // 5536.
            b = static_cast<BYTE>(current / 10000);
            remainder = current % 10000;
        }
        number.erase(number.begin(), std::find_if(number.begin(), number.end(), [](BYTE b) { return b != 0; }));
        for (int i = 0; i < 4; ++i) {
            digits += static_cast<wchar_t>(L'0' + remainder % 10);
            remainder /= 10;
        }
    }
    // The last pass also writes four digits, so 6 arrives as 6000 and its padding goes here.
    while (digits.size() > 1 && digits.back() == L'0')
        digits.pop_back();
    if (digits.empty())
        digits = L"0";
    std::reverse(digits.begin(), digits.end());
    return digits;
}
