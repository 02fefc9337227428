// Paper measurements in 300-dpi dots as text in inches (thousandths) or millimetres
// (tenths), with "." as the decimal mark whatever the locale.
#include "ui/driverui/util/ui_util.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// A unit's text counts fractions (thousandths of an inch, tenths of a millimetre):
// fractions = dots * numerator / denominator.
struct Unit {
    uint64_t numerator;
    uint64_t denominator;
    size_t decimals;
    uint64_t smallStep;
    uint64_t largeStep;
};

constexpr Unit kInches = {1000, 300, 3, 100, 1000};
constexpr Unit kMillimetres = {2540, 3000, 1, 10, 100};

const Unit& UnitOf(int unit, bool inchesWhenNonzero)
{
    return (inchesWhenNonzero ? unit != 0 : unit == kUnitInches) ? kInches : kMillimetres;
}

uint64_t ToFraction(DWORD dots, const Unit& unit) { return uint64_t{dots} * unit.numerator / unit.denominator; }

// Dots of a fraction, rounded up.
DWORD ToDots(uint64_t fraction, const Unit& unit)
{
    const uint64_t scaled = fraction * unit.denominator;
    const uint64_t dots = scaled / unit.numerator + (scaled % unit.numerator ? 1 : 0);
    return static_cast<DWORD>(std::min<uint64_t>(dots, UINT32_MAX));
}

} // namespace

void FormatMeasurement(DWORD dots, WCHAR* text, int unit)
{
    const Unit& u = UnitOf(unit, false);
    std::string digits = std::to_string(ToFraction(dots, u));
    // Values below one unit get the leading zeros the decimal mark needs: 50 thousandths is 0.050.
    if (digits.size() <= u.decimals)
        digits.insert(0, u.decimals + 1 - digits.size(), '0');
    digits.insert(digits.size() - u.decimals, 1, '.');
    std::copy(digits.begin(), digits.end(), text);
    text[digits.size()] = 0;
}

DWORD ParseMeasurement(const WCHAR* text, int unit)
{
    const Unit& u = UnitOf(unit, true);
    std::u16string number;
    for (const WCHAR* c = text; c && *c && *c != u' '; ++c)
        number += *c;
    const size_t mark = number.find(u'.');
    if (mark == std::u16string::npos) {
        number.append(u.decimals, u'0');
    } else {
        std::u16string fraction = number.substr(mark + 1, u.decimals);
        fraction.append(u.decimals - fraction.size(), u'0');
        number = number.substr(0, mark) + fraction;
    }
    // Past any paper size the value saturates, and so do the dots.
    constexpr uint64_t kLargest = uint64_t{1} << 40;
    uint64_t n = 0;
    for (size_t i = 0; i < number.size() && number[i] >= u'0' && number[i] <= u'9'; ++i)
        n = std::min(kLargest, n * 10 + static_cast<uint64_t>(number[i] - u'0'));
    return ToDots(n, u);
}

DWORD StepMeasurement(DWORD dots, int unit, int kind, int down)
{
    const Unit& u = UnitOf(unit, false);
    const uint64_t step = kind == 0 ? u.smallStep : kind == 1 ? u.largeStep : 0;
    uint64_t fraction = ToFraction(dots, u);
    fraction = down ? fraction - std::min(fraction, step) : fraction + step;
    return ToDots(fraction, u);
}

SHORT ClampShort(int value, int minimum, int maximum)
{
    return static_cast<SHORT>(std::clamp(std::clamp(value, minimum, std::max(minimum, maximum)), -32768, 32767));
}
