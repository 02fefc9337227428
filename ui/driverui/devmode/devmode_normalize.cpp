// Private fields arrive from applications, stored printer data and Quick Sets: each field
// with a stated range is put back to its default when it lies outside that range, so no
// later step computes with a value the settings model does not know.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "ui/driverui/devmode/devmode_record.h"

namespace {

// Fields are reached by offset: they sit unaligned in the packed record.
class Normalizer {
public:
    explicit Normalizer(PRIVDEVMODE& record) : bytes_(reinterpret_cast<BYTE*>(&record)) {}

    template <class Field, class Valid>
    void Check(size_t offset, Field fallback, Valid valid)
    {
        Field value;
        std::memcpy(&value, bytes_ + offset, sizeof value);
        if (!valid(value)) {
            std::memcpy(bytes_ + offset, &fallback, sizeof fallback);
            clean_ = false;
        }
    }

    template <class Field>
    void OneOf(size_t offset, Field fallback, std::initializer_list<Field> allowed)
    {
        Check<Field>(offset, fallback,
                     [&](Field value) { return std::find(allowed.begin(), allowed.end(), value) != allowed.end(); });
    }

    template <class Field>
    void Within(size_t offset, Field fallback, Field low, Field high)
    {
        Check<Field>(offset, fallback, [&](Field value) { return value >= low && value <= high; });
    }

    // The last character of a text field of `characters` becomes the terminator.
    void Terminate(size_t offset, size_t characters)
    {
        BYTE* last = bytes_ + offset + (characters - 1) * sizeof(WCHAR);
        if (last[0] != 0 || last[1] != 0) {
            last[0] = last[1] = 0;
            clean_ = false;
        }
    }

    bool Clean() const { return clean_; }

private:
    BYTE* bytes_;
    bool clean_ = true;
};

constexpr WORD kLevelsDefault = 0x4442;
constexpr WORD kDryTimeLimit = 600;
constexpr WORD kDryTimeMask = 0x7FFF;
constexpr WORD kWatermarkAngled = 0x2000;
constexpr WORD kWatermarkAngleMask = 0x1FF;
constexpr WORD kLastAngle = 359;

bool LevelsValid(DWORD levels)
{
    if ((levels >> 16) != 0)
        return false;
    for (int shift = 0; shift < 16; shift += 4)
        if (((levels >> shift) & 0xF) > 8)
            return false;
    return true;
}

bool NupValid(BYTE nup)
{
    const BYTE code = nup & 0x3F;
    return code >= 1 && code <= 6;
}

bool WatermarkFlagsValid(WORD flags)
{
    return (flags & kWatermarkAngled) == 0 || (flags & kWatermarkAngleMask) <= kLastAngle;
}

bool DryTimeValid(WORD dryTime)
{
    return (dryTime & kDryTimeMask) <= kDryTimeLimit;
}

} // namespace

#define QX_AT(field) offsetof(PRIVDEVMODE, field)
#define QX_TEXT(field) QX_AT(field), sizeof(PRIVDEVMODE::field) / sizeof(WCHAR)

bool NormalizePrivateDevmode(PRIVDEVMODE& record)
{
    Normalizer check(record);
    check.Within<WORD>(QX_AT(pdmPrintQuality), 1, 0, 2);
    check.Within<WORD>(QX_AT(pdmOption9081), 0, 0, 1);
    check.OneOf<WORD>(QX_AT(pdmColorMode), 0, {0, 1, 8});
    check.Check<DWORD>(QX_AT(pdmLevels), kLevelsDefault, LevelsValid);
    check.OneOf<WORD>(QX_AT(pdmLayout), kLayoutNormal,
                      {kLayoutNormal, kLayoutFitSmall, kLayoutFitToPaper, kLayoutBanner, kLayoutPoster,
                       kLayoutPagesPerSheet, kLayoutBooklet, kLayoutScaled, kLayoutCentred, kLayoutFirstHalf,
                       kLayoutSecondHalf, kLayoutGdiResolution});
    check.Check<BYTE>(QX_AT(pdmNup), 1, NupValid);
    check.Check<WORD>(QX_AT(pdmWatermarkFlags), 0x200, WatermarkFlagsValid);
    check.Within<WORD>(QX_AT(pdmPageOrder), 0, 0, 5);
    check.Check<WORD>(QX_AT(pdmDryTime), 60, DryTimeValid);
    check.Within<WORD>(QX_AT(pdmPosterSize), 2, 2, 6);
    check.Within<WORD>(QX_AT(pdmDuplex), 1, 1, 3);
    check.Terminate(QX_TEXT(pdmWatermarkFont));
    check.Terminate(QX_TEXT(pdmWatermarkText));
    check.Terminate(QX_TEXT(pdmAppModule));
    check.Terminate(QX_TEXT(pdmDocName));
    // The unit's default depends on the user's country: asked only when needed.
    const bool unitsValid = record.pdmUnits <= 1;
    if (!unitsValid)
        record.pdmUnits = IsMetricCountry() ? 0 : 1;
    return check.Clean() && unitsValid;
}

#undef QX_TEXT
#undef QX_AT
