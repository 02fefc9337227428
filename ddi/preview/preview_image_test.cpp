/*
 * Checks PreviewImage from the first band to the finished picture: how source rows and columns are
 * averaged, how plane formats and colour settings turn into pixels, what the owner is told, how a
 * picture moves to a file and back, and how it is placed on the paper. The picture tests follow
 * one order: Init, SetGeometry and SetColour through Prepare, then Create with the announced
 * planes, then one AddBand or AddBlankBand for each announced band. Results are read back through
 * PixelAt, which needs a picture held in memory. Most tests run a table of cases under
 * SCOPED_TRACE, so a failure names its case.
 */
#include "ddi/preview/preview_image.h"

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ddi/preview/preview_test_bands.h"
#include "platform/win/code_page.h"

namespace qx::preview {
namespace {

using test::TestBand;

struct Pixel {
    int r, g, b;
    bool operator==(const Pixel&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints colours instead of raw bytes when
// a comparison fails.
std::ostream& operator<<(std::ostream& out, const Pixel& p)
{
    return out << '(' << p.r << ", " << p.g << ", " << p.b << ')';
}

// Row 0 is the top of the page: the picture is stored bottom-up.
Pixel PixelAt(const PreviewImage& image, int x, int y)
{
    const BITMAPINFOHEADER& h = *image.Header();
    // The stride comes from the header because rows are padded to four bytes: a picture 2 pixels
    // wide has 6 bytes of colour but 8 bytes a row.
    const DWORD rowBytes = h.biSizeImage / static_cast<DWORD>(h.biHeight);
    const BYTE* p = image.Bits() + rowBytes * static_cast<DWORD>(h.biHeight - 1 - y) + 3 * x;
    // A 24-bit bitmap stores blue first, so the bytes are swapped back to red, green, blue.
    return {p[2], p[1], p[0]};
}

PlaneSource Plane(WORD format, WORD width, WORD height)
{
    return PlaneSource{true, format, width, height};
}

// The bottom is exclusive, so Rows(0, 4) covers four rows. The rectangle is one column wide
// whatever the band's width; BuildFromBand passes it for wider bands too, and their further
// columns are still expected in the picture.
KVRECT Rows(SHORT top, SHORT bottom, SHORT left = 0)
{
    return KVRECT{left, top, static_cast<SHORT>(left + 1), bottom};
}

// Stops short of Create, so each test can announce its own bands and planes, or expect Create to
// fail.
void Prepare(PreviewImage& image, WORD width, WORD height, const PreviewColour& colour = {})
{
    image.Init(nullptr, nullptr, 1);
    PreviewGeometry geometry;
    geometry.imageWidth = width;
    geometry.imageHeight = height;
    image.SetGeometry(geometry);
    image.SetColour(colour);
}

// A picture of width × height made from one band holding the whole source.
void BuildFromBand(PreviewImage& image, WORD width, WORD height, TestBand& band, WORD format, WORD sourceWidth,
                   WORD sourceHeight, const PreviewColour& colour = {})
{
    Prepare(image, width, height, colour);
    // A failed ASSERT leaves only this helper, not the test that called it, so later checks in the
    // test still run.
    ASSERT_EQ(image.Create(1, Plane(format, sourceWidth, sourceHeight), {}), 1);
    const KVRECT rect = Rows(0, static_cast<SHORT>(sourceHeight));
    ASSERT_EQ(image.AddBand(band.get(), &rect, nullptr, nullptr), 1);
}

// A one-column colour plane of `sourceRows` rows reduced to 100 picture rows, delivered in
// bands of `bandRows`; `dark` rows are black, all others white.
struct RowCase {
    const char* name;
    WORD sourceRows;
    WORD bandRows;
    // Row numbers count over the whole source, not within a band; the loop in the test converts
    // them.
    std::vector<WORD> dark;
    std::vector<std::pair<int, int>> expected; // picture row, grey value; all others 255
};

TEST(PreviewImageRows, EachPictureRowAveragesTheSourceRowsItCovers)
{
    std::vector<WORD> everySixth;
    // One black row in each group of six gives every picture row five white rows out of six: 5 *
    // 255 / 6 = 212.
    for (WORD r = 0; r < 600; r += 6)
        everySixth.push_back(r);
    std::vector<std::pair<int, int>> all212;
    for (int y = 0; y < 100; ++y)
        all212.emplace_back(y, 5 * 255 / 6);
    // With 601 rows, picture row 99 covers source rows 594 to 600, so one black row among seven
    // gives 6 * 255 / 7 = 218. Row 593 is the last of the six in picture row 98. The neighbours
    // listed as 255 show that a black row does not leak into the next picture row.
    const RowCase cases[] = {
        {"600 rows give 6 a row", 600, 600, everySixth, all212},
        {"601 rows: the last row averages 7", 601, 601, {594}, {{99, 6 * 255 / 7}, {98, 255}}},
        {"601 rows: the row before averages 6", 601, 601, {593}, {{98, 5 * 255 / 6}, {99, 255}}},
        // 100 = 16 × 6 + 4: picture row 16 is made of rows 96 to 99 only, and rows 100 and 101,
        // which it still wanted, are skipped.
        {"a band ending mid-row", 600, 100, {96, 100, 101}, {{16, 3 * 255 / 4}, {17, 255}}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewImage image;
        Prepare(image, 1, 100);
        // The band count is rounded up so that a shorter last band is counted: 600 rows in bands
        // of 100 give 699 / 100 = 6.
        ASSERT_EQ(image.Create(static_cast<WORD>((c.sourceRows + c.bandRows - 1) / c.bandRows), Plane(24, 1, c.sourceRows), {}), 1);
        for (WORD top = 0; top < c.sourceRows; top += c.bandRows) {
            const WORD rows = std::min<WORD>(c.bandRows, static_cast<WORD>(c.sourceRows - top));
            TestBand band(1, rows, 24, 255);
            // Only dark rows inside this band are painted, at their position relative to its top:
            // source row 100 is row 0 of the second band.
            for (WORD d : c.dark)
                if (d >= top && d < top + rows)
                    band.FillRow(static_cast<WORD>(d - top), 0);
            // The rectangle is relative to the band's own bitmap, so it starts at 0 for every
            // band.
            const KVRECT rect = Rows(0, static_cast<SHORT>(rows));
            ASSERT_EQ(image.AddBand(band.get(), &rect, nullptr, nullptr), 1);
        }
        // The picture counts as finished once the announced number of bands has arrived.
        EXPECT_EQ(image.State(), ImageState::InMemory);
        for (const auto& [y, value] : c.expected)
            EXPECT_EQ(PixelAt(image, 0, y), (Pixel{value, value, value})) << "row " << y;
    }
}

TEST(PreviewImageColumns, AColumnDividesByThePixelsItSummed)
{
    // 13 pixels over 2 columns: 6 and 7. Seven white pixels must stay white.
    PreviewImage image;
    TestBand band(13, 1, 24, 255);
    BuildFromBand(image, 2, 1, band, 24, 13, 1);
    EXPECT_EQ(PixelAt(image, 0, 0), (Pixel{255, 255, 255}));
    // Seven white pixels sum to 1785; divided by 7 that is 255, while a fixed divisor of 6 would
    // give 297 and no longer fit a byte.
    EXPECT_EQ(PixelAt(image, 1, 0), (Pixel{255, 255, 255}));
}

// One 1 × 1 picture from one source pixel per plane.
struct FormatCase {
    const char* name;
    WORD colourFormat; // 0: no colour plane
    BYTE colourFill;
    WORD blackFormat; // 0: no black plane
    BYTE blackFill;
    Pixel expected;
};

// A white black-plane pixel has all bits set and leaves the colour as it is; a black one clears
// it.
TEST(PreviewImageFormats, EachBandFormatGivesItsColourAndThePlanesCombineByAnd)
{
    std::array<DWORD, 256> palette{};
    palette[7] = 0x003264C8; // red 200, green 100, blue 50
    const FormatCase cases[] = {
        {"1-bit zeros are black", 1, 0x00, 0, 0, {0, 0, 0}},
        {"1-bit ones are white", 1, 0xFF, 0, 0, {255, 255, 255}},
        {"3 planes of bits", 3, 0xFF, 0, 0, {255, 255, 255}},
        {"palette entry", 8, 7, 0, 0, {200, 100, 50}},
        {"colour under a white black plane", 8, 7, 1, 0xFF, {200, 100, 50}},
        {"colour under a black black plane", 8, 7, 1, 0x00, {0, 0, 0}},
        {"black plane alone", 0, 0, 1, 0x00, {0, 0, 0}},
        {"24-bit planes", 24, 90, 0, 0, {90, 90, 90}},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewImage image;
        // 0x4440 holds level 4 for tone, saturation and white alike, and the cases expect colours
        // that no adjustment has changed.
        Prepare(image, 1, 1, PreviewColour{0x4440, 0, reinterpret_cast<const BYTE*>(palette.data())});
        const PlaneSource colour = c.colourFormat ? Plane(c.colourFormat, 1, 1) : PlaneSource{};
        const PlaneSource black = c.blackFormat ? Plane(c.blackFormat, 1, 1) : PlaneSource{};
        ASSERT_EQ(image.Create(1, colour, black), 1);
        // Both bitmaps are always real, even for a plane Create was not told about. In the case of
        // 1-bit ones the unannounced black band is all zeros, yet white is expected, so only
        // announced planes may count.
        TestBand colourBand(1, 1, c.colourFormat ? c.colourFormat : 1, c.colourFill);
        TestBand blackBand(1, 1, c.blackFormat ? c.blackFormat : 1, c.blackFill);
        const KVRECT rect = Rows(0, 1);
        ASSERT_EQ(image.AddBand(colourBand.get(), &rect, blackBand.get(), &rect), 1);
        EXPECT_EQ(PixelAt(image, 0, 0), c.expected);
    }
}

TEST(PreviewImageFormats, ThreeBitPlanesAreRedGreenBlue)
{
    PreviewImage image;
    TestBand band(1, 1, 3, 0);
    // The highest bit of a byte is the leftmost pixel. The other two planes keep the 0 they were
    // filled with, so only red is lit.
    band.Row(0, 0)[0] = 0x80; // red only
    BuildFromBand(image, 1, 1, band, 3, 1, 1);
    EXPECT_EQ(PixelAt(image, 0, 0), (Pixel{255, 0, 0}));
}

TEST(PreviewImageColour, AdjustsColoursButLeavesWhiteColumnsWhite)
{
    PreviewImage image;
    TestBand band(3, 1, 24, 255);
    band.SetRgb(0, 0, 200, 100, 50);
    band.SetRgb(0, 2, 0, 0, 0);
    BuildFromBand(image, 3, 1, band, 24, 3, 1, PreviewColour{0x0088, 0, nullptr}); // saturation 0, tone 8, white 0
    // The exact result depends on the curves, so the test asks only that the colour changes. White
    // and black must come through untouched, the same rule PixelConverter::Convert keeps.
    EXPECT_NE(PixelAt(image, 0, 0), (Pixel{200, 100, 50}));
    EXPECT_EQ(PixelAt(image, 1, 0), (Pixel{255, 255, 255}));
    EXPECT_EQ(PixelAt(image, 2, 0), (Pixel{0, 0, 0}));
}

TEST(PreviewImageColour, AWarmTonePageShowsItsRamp)
{
    PreviewImage image;
    TestBand band(1, 1, 24, 128);
    BuildFromBand(image, 1, 1, band, 24, 1, 1, PreviewColour{0x4440, 8, nullptr});
    // Grey 128 has luminance 128, and 128 / 8 picks entry 16 of the sepia table, which must hold
    // these three values.
    EXPECT_EQ(PixelAt(image, 0, 0), (Pixel{191, 144, 111}));
}

// An owner that never asks to stop and notes each band number with the picture's state at the
// moment of the call, which can differ from the state after AddBand returns.
class BandRecorder : public PreviewImageOwner {
public:
    void BandDone(WORD band, PreviewImage* image) override
    {
        bands.push_back(band);
        states.push_back(image->State());
    }
    bool StopRequested() const override { return false; }
    std::recursive_mutex& PictureLock() override { return lock; }
    WORD IndexOfRecord(const PreviewImage*) const override { return 0; }
    std::recursive_mutex lock;
    std::vector<WORD> bands;
    std::vector<ImageState> states;
};

TEST(PreviewImageBands, BlankBandsKeepRowsWhiteAndTheOwnerHearsOfEveryBand)
{
    BandRecorder owner;
    PreviewImage image;
    Prepare(image, 1, 4);
    // A second Init replaces the null owner that Prepare set; the geometry is then given again, in
    // the same order as in Prepare.
    image.Init(&owner, nullptr, 3);
    PreviewGeometry geometry;
    geometry.imageWidth = 1;
    geometry.imageHeight = 4;
    image.SetGeometry(geometry);
    // Eight source rows in two bands of four become four picture rows of two each: rows 0 and 1
    // from the blank band, rows 2 and 3 from the black one.
    ASSERT_EQ(image.Create(2, Plane(24, 1, 8), {}), 1);
    const KVRECT rect = Rows(0, 4);
    ASSERT_EQ(image.AddBlankBand(&rect, nullptr), 1);
    TestBand band(1, 4, 24, 0);
    ASSERT_EQ(image.AddBand(band.get(), &rect, nullptr, nullptr), 1);
    EXPECT_EQ(owner.bands, (std::vector<WORD>{0, 1}));
    // The owner hears of the last band while the state is still Building; InMemory is seen only
    // after AddBand has returned.
    EXPECT_EQ(owner.states, (std::vector<ImageState>{ImageState::Building, ImageState::Building}));
    EXPECT_EQ(image.State(), ImageState::InMemory);
    // Rows 1 and 2 lie on either side of the band boundary, where a blank band that failed to
    // advance the row position would show.
    EXPECT_EQ(PixelAt(image, 0, 1), (Pixel{255, 255, 255}));
    EXPECT_EQ(PixelAt(image, 0, 2), (Pixel{0, 0, 0}));
}

TEST(PreviewImageBands, RefusesBandsThatDoNotFitTheirBitmap)
{
    struct Case {
        const char* name;
        KVRECT rect;
        WORD bitmapFormat;
    };
    // The bitmap is 4 × 4, so a bottom or right edge of 5 is already outside it. The last case has
    // a fitting rectangle but a format other than the 24 given to Create.
    const Case cases[] = {
        {"rows below the bitmap", {0, 0, 4, 5}, 24},
        {"columns past the bitmap", {1, 0, 5, 4}, 24},
        {"negative top", {0, -1, 4, 4}, 24},
        {"bottom above top", {0, 3, 4, 2}, 24},
        {"format not the announced one", {0, 0, 4, 4}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewImage image;
        Prepare(image, 2, 2);
        ASSERT_EQ(image.Create(1, Plane(24, 4, 4), {}), 1);
        TestBand band(4, 4, c.bitmapFormat, 0);
        EXPECT_EQ(image.AddBand(band.get(), &c.rect, nullptr, nullptr), 0);
        EXPECT_EQ(image.AddBand(nullptr, &c.rect, nullptr, nullptr), 0);
        // A refused band does not use up the single announced one, so the picture still waits for
        // it.
        EXPECT_EQ(image.State(), ImageState::Building);
    }
    PreviewImage failed;
    // A picture width of 0 makes Create fail, and after that even a band that fits is refused.
    Prepare(failed, 0, 2);
    EXPECT_EQ(failed.Create(1, Plane(24, 4, 4), {}), 0);
    TestBand band(4, 4, 24, 0);
    const KVRECT rect = Rows(0, 4);
    EXPECT_EQ(failed.AddBand(band.get(), &rect, nullptr, nullptr), 0);
}

// A finished 2 × 2 picture with a black top-left pixel.
void BuildSmall(PreviewImage& image)
{
    TestBand band(2, 2, 24, 255);
    // One black corner on white is enough to show rows or columns swapped by a trip through the
    // file.
    band.SetRgb(0, 0, 0, 0, 0);
    BuildFromBand(image, 2, 2, band, 24, 2, 2);
}

// The path is returned by value, so it can still be checked after the picture and its temporary
// file object are gone.
std::filesystem::path PathOf(PreviewTempFile& file)
{
    return std::filesystem::path(Utf16ToUtf8(file.GetFileName()));
}

TEST(PreviewImageFile, APictureGoesToAPrivateFileAndComesBackWhole)
{
    std::filesystem::path path;
    {
        // The inner block ends the picture's life before the last check, which expects its file to
        // go with it.
        PreviewImage image;
        BuildSmall(image);
        ASSERT_EQ(image.Save(), 1);
        EXPECT_EQ(image.State(), ImageState::OnDisk);
        EXPECT_EQ(image.Bits(), nullptr);
        ASSERT_NE(image.TempFileOf(), nullptr);
        path = PathOf(*image.TempFileOf());
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        // 54 bytes are the 14-byte file header and the 40-byte info header; the two rows take 8
        // bytes each after padding, 70 in all.
        EXPECT_EQ(info.st_size, 54 + 8 * 2);
        ASSERT_EQ(image.Reload(), 1);
        EXPECT_EQ(image.State(), ImageState::InMemory);
        EXPECT_EQ(PixelAt(image, 0, 0), (Pixel{0, 0, 0}));
        EXPECT_EQ(PixelAt(image, 1, 1), (Pixel{255, 255, 255}));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(PreviewImageFile, KeptAndZoomPicturesStayInMemory)
{
    PreviewImage kept;
    BuildSmall(kept);
    // A kept picture is written to its file but its pixels also stay in memory, so Save releases
    // nothing.
    kept.MarkKeep();
    ASSERT_EQ(kept.Save(), 1);
    EXPECT_EQ(kept.State(), ImageState::InMemory);
    EXPECT_NE(kept.Bits(), nullptr);
    EXPECT_NE(kept.TempFileOf(), nullptr);

    PreviewImage zoom;
    BuildSmall(zoom);
    // Without leave to use the disk, Save still reports success but creates no file.
    zoom.SetMayUseDisk(0);
    ASSERT_EQ(zoom.Save(), 1);
    EXPECT_EQ(zoom.State(), ImageState::InMemory);
    EXPECT_EQ(zoom.TempFileOf(), nullptr);
}

TEST(PreviewImageFile, AnAlteredFileIsNotDrawn)
{
    struct Case {
        const char* name;
        long offset; // -1: cut the last byte
        BYTE value;
    };
    // Offsets point at the low byte of little-endian header fields, and each value differs from
    // what BuildSmall's picture has: the file size is 70, or 0x46, so 0x47 is wrong by one, and
    // the image size is 16, or 0x10, so 0x11 is too.
    const Case cases[] = {
        {"signature", 0, 'X'},         {"file size", 2, 0x47},     {"pixel offset", 10, 0x38},
        {"header size", 14, 0x28 + 1}, {"width", 18, 3},           {"height", 22, 3},
        {"bit count", 28, 32},         {"compression", 30, 1},     {"image size", 34, 0x11},
        {"pixels cut short", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewImage image;
        BuildSmall(image);
        ASSERT_EQ(image.Save(), 1);
        const std::filesystem::path path = PathOf(*image.TempFileOf());
        if (c.offset < 0) {
            std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
        } else {
            // Opening for both input and output keeps the existing contents; output alone would
            // truncate the file. The block closes the stream, so the changed byte is written
            // before Reload reads it.
            std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(c.offset);
            file.put(static_cast<char>(c.value));
        }
        EXPECT_EQ(image.Reload(), 0);
        EXPECT_EQ(image.Bits(), nullptr);
        EXPECT_EQ(image.Header(), nullptr);
        // After a failed Reload the picture stays OnDisk with neither bits nor header.
        EXPECT_EQ(image.State(), ImageState::OnDisk);
    }
}

TEST(PreviewImageGeometry, PlacesThePrintableAreaOnThePaper)
{
    PreviewImage image;
    PreviewGeometry g;
    g.paperWidth = 1000, g.paperHeight = 2000;
    g.printableLeft = 100, g.printableTop = 200;
    g.pageWidth = 800, g.pageHeight = 1600;
    image.SetGeometry(g);
    struct Case {
        RECT paper;
        int32_t visible;
        RECT image;
    };
    // A paper 100 pixels wide shows 1000 units, so one pixel is ten units. In the first case the
    // left edge is 10 + 100 * 100 / 1000 = 20 and the right edge 20 + 800 * 100 / 1000 = 100.
    // Negative screen coordinates still count as visible, because only the paper's own rectangle
    // matters.
    const Case cases[] = {
        {{10, 20, 110, 220}, 1, {20, 40, 100, 200}},
        {{0, 0, 0, 200}, 0, {}},
        {{-200, 0, -100, 200}, 1, {-190, 20, -110, 180}},
    };
    for (const Case& c : cases) {
        RECT placed{};
        EXPECT_EQ(image.PlaceImage(c.paper, placed), c.visible);
        if (c.visible) {
            EXPECT_EQ(placed.left, c.image.left);
            EXPECT_EQ(placed.top, c.image.top);
            EXPECT_EQ(placed.right, c.image.right);
            EXPECT_EQ(placed.bottom, c.image.bottom);
        }
    }
    PreviewImage noPaper;
    RECT placed{};
    EXPECT_EQ(noPaper.PlaceImage(RECT{0, 0, 100, 100}, placed), 0);
}

TEST(PreviewImageGeometry, MapsViewPointsAndKeepsTheZoomOnThePage)
{
    PreviewImage image;
    PreviewGeometry g;
    g.pageWidth = 4800, g.pageHeight = 6000; // 8 × 10 inch at 600 dpi
    g.resolutionX = 600, g.resolutionY = 600;
    g.paperWidth = 5100, g.paperHeight = 6600;
    g.largestWidth = 10200, g.largestHeight = 6600;
    image.SetGeometry(g);
    EXPECT_EQ(image.PointToPageX(100, 400), 200);
    EXPECT_EQ(image.PointToPageY(500, 500), 1000);
    EXPECT_EQ(image.PointToPageX(100, 0), 0);
    const POINT paper = image.ToPaperUnits(400, 400);
    // 400 * 5100 / 10200 = 200 across; down the page both extents are 6600, so 400 stays.
    EXPECT_EQ(paper.x, 200);
    EXPECT_EQ(paper.y, 400);

    struct Case {
        DWORD in[2];
        WORD w, h;
        DWORD out[2];
    };
    // The page is 800 by 1000 hundredths. A window of 200 by 300 keeps the centre at least 100 and
    // 150 from the near edges, and 990 down the page becomes 1000 - 100 - 1 = 899.
    const Case cases[] = {
        {{400, 500}, 200, 200, {400, 500}},
        {{10, 20}, 200, 300, {100, 150}},
        {{790, 990}, 200, 200, {699, 899}},
        {{400, 500}, 900, 1200, {450, 600}}, // larger than the page: the whole page
    };
    for (const Case& c : cases) {
        DWORD centre[2] = {c.in[0], c.in[1]};
        image.ClampZoomCentre(centre, c.w, c.h);
        EXPECT_EQ(centre[0], c.out[0]);
        EXPECT_EQ(centre[1], c.out[1]);
    }
}

} // namespace
} // namespace qx::preview
