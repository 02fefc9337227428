/*
 * Turns a job file back into PNG pictures, five for each page: one in colour and one for each ink.
 * WritePagePictures loads the file, clears the pictures of an earlier job and runs the decoder,
 * which calls back into a PictureWriter. Configure must run before Page, since it sets the sheet
 * that Page places its rows on. Page turns the decoded rows into ink levels, then into the shades
 * PagePictures holds, and writes them row by row. Failures to read, decode or write are thrown as
 * PictureError.
 */
#include "tools/qxprint/page_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/ink_levels.h"
#include "tests/support/pcl_job_decoder.h"
#include "tools/qxprint/png_file.h"
#include "tools/qxprint/rgb_image.h"

namespace qx::print {
namespace {

// The order is shared with the ink numbers given to Coverage and InkRow. Black must stay first:
// ColourRow takes ink 0 as black and inks 1 to 3 as the three colours.
constexpr std::array<const char*, 4> kInks = {"black", "cyan", "magenta", "yellow"};

// The sheet as the printer feeds it, in colour dots: rows cross its shorter side (the longer
// one for a booklet's doubled sheet), and the printable area starts at the margins.
struct Sheet {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t left = 0;
    uint32_t top = 0;
};

uint32_t Scaled(uint32_t dots, uint32_t to, uint32_t from)
{
    // The product is taken in 64 bits, as dots times resolution can pass 32; the result is rounded
    // down. 4960 dots at 600 become 2480 at 300. A zero resolution leaves the dots as they are
    // instead of dividing by it.
    return from == 0 ? dots : static_cast<uint32_t>(uint64_t{dots} * to / from);
}

Sheet SheetOf(const PRIVDEVMODE& record, uint16_t colourResolution)
{
    // True where the page's height must run across the sheet. A 7000 by 5000 page is turned, so
    // its rows cross the 5000 side; a 5000 by 7000 one is not. For a booklet the answer flips, so
    // that rows cross the longer side. The margins below change places along with the sides.
    const bool turned = (record.pdmLayout == kLayoutBooklet) == (record.pdmPageWidth < record.pdmPageHeight);
    const uint32_t across = turned ? record.pdmPageHeight : record.pdmPageWidth;
    const uint32_t down = turned ? record.pdmPageWidth : record.pdmPageHeight;
    const uint32_t left = turned ? record.pdmTopMargin : record.pdmLeftMargin;
    const uint32_t top = turned ? record.pdmLeftMargin : record.pdmTopMargin;
    const auto colour = [&](uint32_t dots) { return Scaled(dots, colourResolution, record.pdmXRes); };
    return {colour(across), colour(down), colour(left), colour(top)};
}

// The page's four inks as shades (255 no ink), sheet sized; the colour picture is made from
// them a row at a time: each colour ink takes its share of one primary, black of all three.
class PagePictures {
public:
    // Rows are read wider than the sheet: the picture grows past it only for ink.
    PagePictures(const qx::test::InkLevels& levels, const Sheet& sheet)
    {
        // The shades are worked out unplaced first, because the picture's width depends on how far
        // to the right any ink reaches.
        std::array<std::vector<uint8_t>, 4> shades;
        for (auto& ink : shades)
            ink.resize(size_t{levels.Width()} * levels.Height());
        uint32_t inkedWidth = 0;
        for (uint32_t y = 0; y < levels.Height(); ++y)
            for (uint32_t x = 0; x < levels.Width(); ++x)
                for (size_t ink = 0; ink < shades.size(); ++ink) {
                    const uint8_t shade = Shade(levels.Coverage(static_cast<int>(ink), x, y));
                    shades[ink][size_t{y} * levels.Width() + x] = shade;
                    inkedWidth = shade != 255 ? std::max(inkedWidth, x + 1) : inkedWidth;
                }
        // With a sheet 2480 wide and a left margin of 50, ink up to column 2399 ends at 2450 and
        // the width stays 2480; ink up to column 2499 widens it to 2550.
        width_ = std::max(sheet.width, sheet.left + inkedWidth);
        // Every row read has room here, inked or not, so the copy below stays inside the buffer.
        height_ = std::max(sheet.height, sheet.top + levels.Height());
        // The subtraction cannot wrap, as width_ is at least sheet.left. Columns cut off here hold
        // no ink, since width_ already covers the last inked one.
        const uint32_t copied = std::min(levels.Width(), width_ - sheet.left);
        for (size_t ink = 0; ink < inks_.size(); ++ink) {
            inks_[ink].assign(size_t{width_} * height_, 255);
            for (uint32_t y = 0; y < levels.Height(); ++y)
                std::copy_n(shades[ink].begin() + static_cast<ptrdiff_t>(size_t{y} * levels.Width()), copied,
                            inks_[ink].begin() + static_cast<ptrdiff_t>(size_t{sheet.top + y} * width_ + sheet.left));
        }
        colourRow_.resize(size_t{width_} * 3);
    }

    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }

    const uint8_t* InkRow(size_t ink, uint32_t y) const { return inks_[ink].data() + size_t{y} * width_; }

    // The row is built in one buffer that the next call overwrites, so it must be used up before
    // another is asked for.
    const uint8_t* ColourRow(uint32_t y)
    {
        for (uint32_t x = 0; x < width_; ++x) {
            const unsigned black = InkRow(0, y)[x];
            // Adding 127 rounds the division to the nearest shade. Black 255 (none) leaves a
            // colour as it is, black 0 makes it 0, and 128 with 128 gives 64.
            for (size_t c = 0; c < 3; ++c)
                colourRow_[x * 3 + c] = static_cast<uint8_t>((InkRow(c + 1, y)[x] * black + 127) / 255);
        }
        return colourRow_.data();
    }

private:
    static uint8_t Shade(double coverage)
    {
        // Half coverage gives 127.5, rounded to 128. Coverage of 0.001 rounds to 255, so so faint
        // a dot does not count as ink when the width is measured.
        return static_cast<uint8_t>(std::lround(255.0 * (1.0 - std::clamp(coverage, 0.0, 1.0))));
    }

    uint32_t width_ = 0;
    uint32_t height_ = 0;
    std::array<std::vector<uint8_t>, 4> inks_;
    std::vector<uint8_t> colourRow_;
};

std::vector<uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    // On failure file_size returns the largest value its type holds, which must not become the
    // vector's size.
    std::vector<uint8_t> bytes(error ? 0 : size);
    if (error || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        throw PictureError("cannot read the job back from " + path.string());
    return bytes;
}

// The pictures of an earlier job in the directory: by their names only, nothing else.
void RemoveEarlierPictures(const std::filesystem::path& directory)
{
    // The whole name must match: page12.png and page3-cyan.png go, mypage3.png and page3-red.png
    // stay. Without the removal, a two-page job after a five-page one would leave pages 3 to 5 of
    // the old job beside its own.
    static const std::regex kPicture("page[0-9]+(-(black|cyan|magenta|yellow))?\\.png");
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        if (entry.is_regular_file(error) && std::regex_match(entry.path().filename().string(), kPicture) &&
            !std::filesystem::remove(entry.path(), error))
            throw PictureError("cannot remove the earlier page picture " + entry.path().string() + ": " +
                               error.message());
    }
    // A directory that cannot be opened gives an empty loop, and its error is told here.
    if (error)
        throw PictureError("cannot read the directory " + directory.string() + ": " + error.message());
}

// Holds references to the record, directory and callback, so all three must outlive it.
class PictureWriter {
public:
    PictureWriter(const PRIVDEVMODE& record, const std::filesystem::path& directory, const PictureWritten& written)
        : record_(record), directory_(directory), written_(written)
    {
    }

    // The row bytes of the pages a raster configuration starts, and the sheet they go on.
    std::vector<size_t> Configure(std::span<const uint8_t> configuration)
    {
        const auto components = qx::test::ComponentsOf(configuration);
        // This check must precede min_element, whose result for an empty list may not be
        // dereferenced.
        if (components.empty())
            throw PictureError("the job configures a raster the pictures cannot read");
        // The component with the lowest horizontal resolution sets the dots of the whole sheet.
        const auto colour = std::min_element(components.begin(), components.end(), [](const auto& a, const auto& b) {
            return a.xResolution < b.xResolution;
        });
        sheet_ = SheetOf(record_, colour->xResolution);
        // Rows are read as wide as the sheet's longer side, whichever way it is turned, and a
        // booklet's as two pages side by side.
        const uint32_t longer = std::max(record_.pdmPageWidth, record_.pdmPageHeight);
        const uint32_t shorter = std::min(record_.pdmPageWidth, record_.pdmPageHeight);
        // A booklet of 5000 by 7000 pages gets 10000, two widths side by side; narrow pages of
        // 3000 by 7000 keep 7000, the longer side being more than two widths.
        const uint32_t bound = record_.pdmLayout == kLayoutBooklet ? std::max(longer, 2 * shorter) : longer;
        return qx::test::PlaneRowBytes(components, bound, record_.pdmXRes);
    }

    void Page(qx::test::DecodedPage&& page, std::span<const size_t> rowBytes)
    {
        const qx::test::InkLevels levels(std::move(page), rowBytes);
        PagePictures pictures(levels, sheet_);
        // Numbers start at 1 and run on through the job, even where a new configuration begins.
        const std::string name = "page" + std::to_string(++pages_);
        Write(name + ".png", pictures, 3, [&](uint32_t y) { return pictures.ColourRow(y); });
        for (size_t ink = 0; ink < kInks.size(); ++ink)
            Write(name + "-" + kInks[ink] + ".png", pictures, 1, [&](uint32_t y) { return pictures.InkRow(ink, y); });
    }

private:
    void Write(const std::string& name, const PagePictures& pictures, int channels, const PngRowSource& rows)
    {
        const std::filesystem::path path = directory_ / name;
        try {
            WritePngFile(path, pictures.Width(), pictures.Height(), channels, rows);
        } catch (const ImageError& error) {
            throw PictureError(error.what());
        }
        // Reached only when WritePngFile has returned without throwing, so a failed picture is
        // never announced.
        written_(path);
    }

    const PRIVDEVMODE& record_;
    const std::filesystem::path& directory_;
    const PictureWritten& written_;
    Sheet sheet_;
    size_t pages_ = 0;
};

} // namespace

void WritePagePictures(const std::filesystem::path& jobFile, const PRIVDEVMODE& record,
                       const std::filesystem::path& directory, const PictureWritten& written)
{
    // Read before the directory is touched, so a job file that cannot be read leaves the earlier
    // pictures in place.
    const std::vector<uint8_t> bytes = FileBytes(jobFile);
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // The error is tested, not the return value, which is false for a directory that already
    // exists.
    if (error)
        throw PictureError("cannot make the directory " + directory.string() + ": " + error.message());
    RemoveEarlierPictures(directory);
    PictureWriter writer(record, directory, written);
    try {
        qx::test::DecodeEachPage(
            bytes, [&](std::span<const uint8_t> configuration) { return writer.Configure(configuration); },
            [&](qx::test::DecodedPage&& page, std::span<const size_t> rowBytes) { writer.Page(std::move(page), rowBytes); });
    } catch (const qx::test::JobDecodeError& failure) {
        throw PictureError("the job does not read back: " + std::string(failure.what()));
    }
}

} // namespace qx::print
