// Halftoning run ahead on worker threads against the loop on the caller's thread: every
// method the print modes select, both printers' planes and the finer layouts, pages with
// blank rows, runs that move and shrink, white space skipped between bands, a band of one
// row, rows a few pixels wide, a host that asks for a yield every few rows, and the rows of
// a poster sheet run after run. The bytes, the row descriptors, the codes and the order of
// the rows must not move.
#include "halftone/il_world.h"
#include "halftone/photo_rows.h"
#include "halftone/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace qx::halftone::test {
namespace {

std::vector<ILPlaneDesc> Kcmy(uint16_t kx, uint16_t ky, uint16_t cx, uint16_t cy, uint16_t kLevels, uint16_t levels)
{
    return {Plane(kInkBlack, kLevels, kx, ky), Plane(kInkCyan, levels, cx, cy), Plane(kInkMagenta, levels, cx, cy),
            Plane(kInkYellow, levels, cx, cy)};
}

std::vector<PlaneLayout> PlaneLayouts()
{
    return {
        {"printers", 300, Kcmy(600, 600, 300, 300, 4, 4)},
        {"printers two-level black", 300, Kcmy(600, 600, 300, 300, 2, 4)},
        {"kcmy 1200", 600, Kcmy(1200, 1200, 1200, 1200, 2, 2)}, // yellow written with cyan
        {"wide dots", 300, Kcmy(600, 300, 600, 300, 2, 2)},     // two passes a row
        {"eight levels", 300, Kcmy(300, 300, 300, 300, 8, 8)},
    };
}

// A run of the photograph over [from, to), white elsewhere.
InputRow Stripe(uint32_t format, int r, uint16_t width, uint16_t blackWidth, int from, int to)
{
    const InputRow white = PhotoRow(format, 4, width, blackWidth); // every fifth row is white
    InputRow row = PhotoRow(format, r, width, blackWidth);
    const size_t bytes = row.bytes.size();
    for (size_t i = 0; i < bytes; ++i) {
        // Every format keeps a pixel's bytes at the same place within each channel's row.
        const size_t pixel = format == kInputChunkyRow ? i % width
                             : format == kInputPlanes  ? (i < blackWidth ? i * width / blackWidth : (i - blackWidth) % width)
                                                       : i * width / bytes;
        if (static_cast<int>(pixel) < from || static_cast<int>(pixel) >= to)
            row.bytes[i] = white.bytes[i];
    }
    return row;
}

struct Band {
    std::vector<InputRow> rows;
    uint32_t skipAfter;
};

// Photo rows (white ones among them), a band of one row, then runs that move, shrink and
// grow around a white row.
std::vector<Band> Page(uint32_t format, uint16_t width, uint16_t blackWidth)
{
    std::vector<Band> page(3);
    for (int r = 0; r < 40; ++r) // more rows than the ring holds
        page[0].rows.push_back(PhotoRow(format, r, width, blackWidth));
    page[0].skipAfter = 3;
    page[1].rows.push_back(PhotoRow(format, 8, width, blackWidth));
    const int w = width;
    const int runs[][2] = {{0, w}, {w / 3, w}, {w / 3, w / 2}, {0, 0}, {w / 2, w}, {1, w - 1}, {w - 2, w}, {0, w / 4}};
    for (int r = 0; r < 8; ++r)
        page[2].rows.push_back(Stripe(format, 10 + r, width, blackWidth, runs[r][0], runs[r][1]));
    page[2].skipAfter = 2;
    return page;
}

struct Outcome {
    std::vector<int32_t> codes;
    std::vector<OutputRow> rows;
};

// The host asks for a yield every `yieldEvery` rows (0: never).
Outcome HalftonePage(const Library& library, const char* threads, const PlaneLayout& layout, ILConfiguration c,
                     const std::vector<Band>& page, int yieldEvery = 3)
{
    const HalftoneThreads count(threads);
    Host host(library);
    Outcome outcome;
    if (host.StartJob() != kILOk || host.StartPage() != kILOk)
        return outcome;
    for (uint16_t i = 0; i < 256; ++i)
        host.palette[i] = PaletteColour(i);
    host.yieldEvery = yieldEvery;
    outcome.codes.push_back(host.Configure(c, layout.planes));
    if (outcome.codes.back() != kILOk)
        return outcome;
    for (const Band& band : page) {
        outcome.codes.push_back(host.Band(band.rows));
        outcome.codes.push_back(host.SkipWhiteSpace(band.skipAfter));
    }
    outcome.rows = host.outputs();
    return outcome;
}

void ExpectSameRows(const Outcome& one, const Outcome& many, const std::string& what)
{
    ASSERT_EQ(one.codes, many.codes) << what;
    ASSERT_EQ(one.rows.size(), many.rows.size()) << what;
    for (size_t r = 0; r < one.rows.size(); ++r) {
        ASSERT_EQ(one.rows[r].bits, many.rows[r].bits) << what << " row " << r;
        ASSERT_EQ(one.rows[r].firstByte, many.rows[r].firstByte) << what << " row " << r;
        ASSERT_EQ(one.rows[r].byteCount, many.rows[r].byteCount) << what << " row " << r;
    }
}

struct Setting {
    uint32_t mode, media, quality;
    bool cluster;
    uint32_t method;
};

// One setting for each method the print modes select on a layout and input format.
std::vector<Setting> OnePerMethod(const Library& library, const PlaneLayout& layout, uint32_t format)
{
    std::vector<Setting> settings;
    std::set<uint32_t> methods;
    Host host(library);
    if (host.StartJob() != kILOk || host.StartPage() != kILOk)
        return settings;
    for (uint32_t mode = 6; mode <= 22; ++mode) {
        for (const uint32_t media : {0u, 3u}) {
            for (uint32_t quality = 0; quality <= 2; ++quality) {
                for (const bool cluster : {false, true}) {
                    ILConfiguration c = RgbConfiguration(mode, media, quality, layout.input, kPhotoPeriod);
                    c.inputFormat = format;
                    c.method8Flag = cluster;
                    if (host.Configure(c, layout.planes) != kILOk)
                        continue;
                    const uint32_t method = host.world()->mode.method;
                    if (methods.insert(method).second)
                        settings.push_back({mode, media, quality, cluster, method});
                }
            }
        }
    }
    return settings;
}

// Colour through the shipped ink tables, and separated inks for the print modes whose
// tables are not shipped (methods 1, 4 and 6).
constexpr uint32_t kFormats[] = {kInputChunkyRow, kInputPlanes};

TEST(RunAhead, WorkersGiveTheBytesOfOneThread)
{
    static const Library library;
    std::set<uint32_t> methods;
    for (const PlaneLayout& layout : PlaneLayouts()) {
        for (const uint32_t format : kFormats) {
            for (const Setting& setting : OnePerMethod(library, layout, format)) {
                methods.insert(setting.method);
                for (const uint16_t width : {uint16_t{kPhotoPeriod}, uint16_t{5}}) {
                    // Two threads: one worker runs every group; three: cyan's group and the
                    // rest; four: those two and a partner converting half of each row; five:
                    // a worker per group and the partner. Rows of 5 pixels try the last alone.
                    const std::vector<const char*> threadCounts =
                        width == kPhotoPeriod ? std::vector<const char*>{"2", "3", "4", "5"}
                                              : std::vector<const char*>{"5"};
                    const uint16_t blackWidth =
                        static_cast<uint16_t>(width * layout.planes.front().xResolution / layout.input);
                    ILConfiguration c =
                        RgbConfiguration(setting.mode, setting.media, setting.quality, layout.input, width);
                    c.inputFormat = format;
                    c.method8Flag = setting.cluster;
                    const std::vector<Band> page = Page(format, width, blackWidth);
                    const Outcome one = HalftonePage(library, "1", layout, c, page);
                    ASSERT_FALSE(one.rows.empty());
                    const std::string what = std::string(layout.name) + " width " + std::to_string(width) +
                                             " format " + std::to_string(format) + " method " +
                                             std::to_string(setting.method);
                    for (const char* threads : threadCounts)
                        ExpectSameRows(one, HalftonePage(library, threads, layout, c, page),
                                       what + " on " + threads + " threads");
                }
            }
        }
    }
    const std::set<uint32_t> wanted = {kMethodDither, kMethodDiffuse, kMethodFloydSteinberg, kMethodPaired,
                                       kMethodPairedFS, kMethodCluster, kMethodModulated};
    EXPECT_TRUE(std::includes(methods.begin(), methods.end(), wanted.begin(), wanted.end()));
}

// The toggling qualities (0 and 3, best) convert with toggles that run on from pixel to
// pixel; a partner converting half of each row starts from the toggles the caller's half
// leaves. Every layout the print mode takes, on each count of threads.
TEST(RunAhead, TogglingQualitiesGiveTheBytesOfOneThread)
{
    static const Library library;
    std::set<uint32_t> run;
    for (const PlaneLayout& layout : PlaneLayouts()) {
        for (const uint32_t quality : {0u, 3u}) {
            ILConfiguration c = RgbConfiguration(20, 3, quality, layout.input, kPhotoPeriod);
            c.inputFormat = kInputChunkyRow;
            const uint16_t blackWidth =
                static_cast<uint16_t>(kPhotoPeriod * layout.planes.front().xResolution / layout.input);
            const std::vector<Band> page = Page(kInputChunkyRow, kPhotoPeriod, blackWidth);
            const Outcome one = HalftonePage(library, "1", layout, c, page);
            if (one.rows.empty())
                continue; // a layout the print mode refuses
            run.insert(quality);
            for (const char* threads : {"3", "4", "5"})
                ExpectSameRows(one, HalftonePage(library, threads, layout, c, page),
                               std::string(layout.name) + " quality " + std::to_string(quality) + " on " + threads +
                                   " threads");
        }
    }
    EXPECT_EQ(run, (std::set<uint32_t>{0, 3}));
}

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QX_THREAD_SANITIZER
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(QX_THREAD_SANITIZER)
constexpr int kRunsOfEachCount = 1; // the sanitizer sees a race on any run, at many times the cost
#else
constexpr int kRunsOfEachCount = 3; // a race shows on some runs only
#endif

// A row of one colour in three channel rows.
InputRow FlatChunkyRow(uint16_t width, uint8_t r, uint8_t g, uint8_t b)
{
    InputRow row;
    for (const uint8_t value : {r, g, b})
        row.bytes.insert(row.bytes.end(), width, value);
    return row;
}

// The sheets of an A2 poster are A3 sheets, 3306 pixels wide at 300 dpi: a width that ends
// part-way through a byte of dots, whose last byte lies past each bit row's length. A flat
// colour and the photograph, at normal and best quality, in colour and grey, as the printers
// set them up, in two bands of more rows than the ring holds: every count of threads gives
// the bytes of one thread, run after run.
TEST(RunAhead, PosterSheetRowsGiveTheBytesOfOneThreadOnEveryRun)
{
    constexpr uint16_t kSheetWidth = 3306;
    constexpr int kRows = 40;
    static const Library library;
    struct Quality {
        const char* name;
        uint32_t quality;
        std::vector<ILPlaneDesc> colour, grey;
    };
    const Quality qualities[] = {
        {"normal", 1, Kcmy(300, 300, 300, 300, 4, 4), {Plane(kInkBlack, 4, 300, 300)}},
        {"best", 0, Kcmy(600, 600, 300, 300, 2, 4), Kcmy(600, 600, 300, 300, 2, 4)},
    };
    std::vector<Band> flat(2), photo(2);
    for (int r = 0; r < kRows; ++r) {
        for (Band& band : flat)
            band.rows.push_back(FlatChunkyRow(kSheetWidth, 200, 150, 100));
        photo[0].rows.push_back(PhotoRow(kInputChunkyRow, r, kSheetWidth, kSheetWidth));
        photo[1].rows.push_back(PhotoRow(kInputChunkyRow, kRows + r, kSheetWidth, kSheetWidth));
    }
    for (const Quality& quality : qualities) {
        for (const bool grey : {false, true}) {
            for (const auto& [name, page] : {std::pair{"flat", &flat}, std::pair{"photo", &photo}}) {
                const PlaneLayout layout{name, 300, grey ? quality.grey : quality.colour};
                ILConfiguration c = RgbConfiguration(20, 0, quality.quality, layout.input, kSheetWidth);
                c.inputFormat = kInputChunkyRow;
                c.grey = grey;
                const Outcome one = HalftonePage(library, "1", layout, c, *page, 0);
                ASSERT_EQ(one.rows.size(), 2u * kRows);
                const std::string what =
                    std::string(name) + " " + quality.name + (grey ? " grey" : " colour") + " on ";
                for (const char* threads : {"1", "2", "3", "4", "5"}) {
                    for (int run = 0; run < kRunsOfEachCount; ++run)
                        ExpectSameRows(one, HalftonePage(library, threads, layout, c, *page, 0),
                                       what + threads + " threads, run " + std::to_string(run + 1));
                }
            }
        }
    }
}

// A band of photo rows in one chunky row each, and the default print mode's set-up for it.
std::vector<InputRow> PhotoBand(int rows)
{
    std::vector<InputRow> band;
    for (int r = 0; r < rows; ++r)
        band.push_back(PhotoRow(kInputChunkyRow, r, kPhotoPeriod, 2 * kPhotoPeriod));
    return band;
}

ILConfiguration PhotoConfiguration(const PlaneLayout& layout)
{
    ILConfiguration c = RgbConfiguration(20, 3, 1, layout.input, kPhotoPeriod);
    c.inputFormat = kInputChunkyRow;
    return c;
}

struct Failure {
    const char* what;
    int inputLimit;
    int rasterLimit;
};

// A host that fails part-way through a band: the rows before the failure reach it in order,
// nothing after, and the band returns the host's code, however many threads halftone.
TEST(RunAhead, AFailingHostSeesTheRowsOfOneThread)
{
    static const Library library;
    const PlaneLayout layout = PlaneLayouts().front();
    const std::vector<InputRow> band = PhotoBand(40);
    const ILConfiguration c = PhotoConfiguration(layout);
    for (const Failure& failure : {Failure{"input", 23, -1}, Failure{"raster", -1, 1}, Failure{"raster", -1, 17}}) {
        std::vector<OutputRow> rows[2];
        for (const int t : {0, 1}) {
            const HalftoneThreads count(t == 0 ? "1" : "4");
            Host host(library);
            ASSERT_EQ(host.StartJob(), kILOk);
            ASSERT_EQ(host.StartPage(), kILOk);
            ASSERT_EQ(host.Configure(c, layout.planes), kILOk);
            host.inputLimit = failure.inputLimit;
            host.rasterLimit = failure.rasterLimit;
            EXPECT_EQ(host.Band(band), -1) << failure.what;
            rows[t] = host.outputs();
        }
        if (failure.rasterLimit >= 0)
            EXPECT_EQ(rows[0].size(), static_cast<size_t>(failure.rasterLimit));
        else
            EXPECT_GE(rows[0].size(), static_cast<size_t>(failure.inputLimit));
        ASSERT_EQ(rows[0].size(), rows[1].size()) << failure.what;
        for (size_t r = 0; r < rows[0].size(); ++r)
            ASSERT_EQ(rows[0][r].bits, rows[1][r].bits) << failure.what << " row " << r;
    }
}

// Rows are halftoned ahead into the shape of the band's first raster: a host whose rasters
// change shape within a band gets the rows before the change and a refusal, never rows
// fitted to a raster it no longer lends.
TEST(RunAhead, ARasterThatChangesShapeWithinABandIsRefused)
{
    static const Library library;
    const PlaneLayout layout = PlaneLayouts().front();
    const std::vector<InputRow> band = PhotoBand(12);
    const ILConfiguration c = PhotoConfiguration(layout);
    const HalftoneThreads count("4");
    Host host(library);
    ASSERT_EQ(host.StartJob(), kILOk);
    ASSERT_EQ(host.StartPage(), kILOk);
    ASSERT_EQ(host.Configure(c, layout.planes), kILOk);
    host.reshapeAt = 5;
    EXPECT_EQ(host.Band(band), kILRefused);
    EXPECT_EQ(host.outputs().size(), 6u); // the changed raster goes back as it came
    EXPECT_EQ(host.outputs().back().byteCount, std::vector<uint16_t>(host.outputs().back().byteCount.size(), 0));
}

} // namespace
} // namespace qx::halftone::test
