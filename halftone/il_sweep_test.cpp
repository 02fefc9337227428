// Every configuration the library accepts halftones a band: print modes, media, qualities,
// input formats, plane layouts and overrides, on rows with white margins and a ragged end.
#include "halftone/test_host.h"

#include <gtest/gtest.h>

#include <random>

namespace qx::halftone::test {
namespace {

std::vector<PlaneLayout> Layouts()
{
    // Black stays at two levels whatever the other inks get. It must come first, because the sweep
    // works out the black width from the front plane.
    const auto kcmy = [](uint16_t kx, uint16_t ky, uint16_t cx, uint16_t cy, uint16_t levels) {
        return std::vector<ILPlaneDesc>{Plane(kInkBlack, 2, kx, ky), Plane(kInkCyan, levels, cx, cy),
                                        Plane(kInkMagenta, levels, cx, cy), Plane(kInkYellow, levels, cx, cy)};
    };
    return {
        {"black", 600, {Plane(kInkBlack, 2, 600, 600)}},
        {"four-level black", 300, {Plane(kInkBlack, 4, 600, 600)}},
        {"cmy", 600, {Plane(kInkCyan, 2, 600, 600), Plane(kInkMagenta, 2, 600, 600), Plane(kInkYellow, 2, 600, 600)}},
        {"kcmy 600", 600, kcmy(600, 600, 600, 600, 2)},
        {"printers", 300, kcmy(600, 600, 300, 300, 4)},
        {"kcmy 1200", 600, kcmy(1200, 1200, 1200, 1200, 2)},
        {"eight levels", 300, kcmy(300, 300, 300, 300, 8)},
        {"wide dots", 300, kcmy(600, 300, 600, 300, 2)},
        {"wide 1200", 600, kcmy(1200, 600, 1200, 600, 3)},
    };
}

InputRow RandomRow(std::mt19937& random, uint32_t format, uint16_t width, uint16_t blackWidth)
{
    // Separate planes hold one black row at its own width, then three ink rows at the input width.
    const size_t bytes = format == kInputPlanes ? blackWidth + 3u * width
                         : format == kInputRgb32 ? 4u * width
                         : format == kInputIndex8 ? width
                                                  : 3u * width;
    InputRow row{std::vector<uint8_t>(bytes, format == kInputPlanes ? 0 : 255)};
    // Random data fills about the middle 70 percent of the buffer. The bounds count bytes, not
    // pixels: a 129-byte row is random from byte 29 up to, but not including, 119.
    for (size_t i = 9 * bytes / 40; i < 37 * bytes / 40; ++i)
        row.bytes[i] = static_cast<uint8_t>(random());
    return row;
}

TEST(Sweep, EveryAcceptedConfigurationHalftonesABand)
{
    Library library;
    // The fixed seed repeats the same data on each run, but the generator is shared, so a change
    // in which configurations are accepted alters the rows of later ones.
    std::mt19937 random(17);
    int accepted = 0;
    for (const PlaneLayout& layout : Layouts()) {
        for (const uint32_t format : {kInputChunkyRow, kInputRgb32, kInputIndex8, kInputBgr24, kInputPlanes}) {
            for (uint32_t mode = 6; mode <= 22; ++mode) {
                for (const uint32_t media : {0u, 3u, 11u}) {
                    for (uint32_t quality = 0; quality <= 3; ++quality) {
                        // The flags exclude each other: 1 sets method8Flag, 2 sets the dither
                        // override and 0 sets neither.
                        for (const uint16_t flags : {0, 1, 2}) {
                            Host host(library);
                            ASSERT_EQ(host.StartJob(), kILOk);
                            ASSERT_EQ(host.StartPage(), kILOk);
                            ILConfiguration c = RgbConfiguration(mode, media, quality, layout.input, 43);
                            c.inputFormat = format;
                            c.method8Flag = flags == 1;
                            c.ditherOverride = flags == 2 ? 2 : 0;
                            c.toneCurveCode = quality == 1 ? 2 : 0;
                            // A refusal is an expected answer here, not a failure, and draws
                            // nothing from the generator.
                            if (host.Configure(c, layout.planes) != kILOk)
                                continue;
                            ++accepted;
                            // Only the separate-plane format uses this: 43 pixels at 300 with
                            // black at 600 need 86 black bytes.
                            const uint16_t blackWidth = static_cast<uint16_t>(
                                43 * layout.planes.front().xResolution / layout.input);
                            std::vector<InputRow> rows;
                            for (int r = 0; r < 3; ++r)
                                rows.push_back(RandomRow(random, format, 43, blackWidth));
                            ASSERT_EQ(host.Band(rows), kILOk) << layout.name << " format " << format << " mode "
                                                              << mode << " media " << media << " quality " << quality;
                            ASSERT_EQ(host.SkipWhiteSpace(2), kILOk);
                            // The same rows go through again, so halftoning must resume on a host
                            // that has already skipped white rows.
                            ASSERT_EQ(host.Band(rows), kILOk);
                        }
                    }
                }
            }
        }
    }
    // The loops try 9 * 5 * 17 * 3 * 4 * 3 = 27540 combinations; this floor keeps the test from
    // passing when Configure refuses nearly all of them.
    EXPECT_GT(accepted, 1000);
}

} // namespace
} // namespace qx::halftone::test
