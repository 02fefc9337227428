#include "tools/qxprint/page_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/ink_levels.h"
#include "tests/support/pcl_job_decoder.h"
#include "tools/qxprint/rgb_image.h"

namespace qx::print {
namespace {

constexpr std::array<const char*, 4> kInks = {"black", "cyan", "magenta", "yellow"};

uint8_t Shade(double coverage)
{
    return static_cast<uint8_t>(std::lround(255.0 * (1.0 - std::clamp(coverage, 0.0, 1.0))));
}

// The page's inks, and the page in colour: each colour ink takes its share of one primary,
// black of all three.
struct Pictures {
    Pictures(uint32_t width, uint32_t height)
        : width(width), height(height), colour(size_t{width} * height * 3, 255)
    {
        for (auto& ink : inks)
            ink.assign(size_t{width} * height, 255);
    }

    void Set(uint32_t x, uint32_t y, const std::array<double, 4>& coverage)
    {
        const size_t at = size_t{y} * width + x;
        const double black = 1.0 - std::clamp(coverage[0], 0.0, 1.0);
        for (size_t ink = 0; ink < inks.size(); ++ink)
            inks[ink][at] = Shade(coverage[ink]);
        for (size_t c = 0; c < 3; ++c)
            colour[at * 3 + c] = static_cast<uint8_t>(std::lround(Shade(coverage[c + 1]) * black));
    }

    uint32_t width;
    uint32_t height;
    std::vector<uint8_t> colour;
    std::array<std::vector<uint8_t>, 4> inks;
};

// The printable width across the sheet in the pictures' dots, `dots` standing for `bound`.
uint32_t PrintableWidth(const PRIVDEVMODE& record, uint32_t dots, uint32_t bound)
{
    const uint32_t across = record.pdmLayout == kLayoutBooklet
                                ? std::max(record.pdmPrintableWidth, record.pdmPrintableHeight)
                                : std::min(record.pdmPrintableWidth, record.pdmPrintableHeight);
    return bound == 0 ? dots : static_cast<uint32_t>(uint64_t{dots} * across / bound);
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in)
        throw ImageError("cannot read " + path.string());
    return bytes;
}

} // namespace

std::vector<std::filesystem::path> WritePagePictures(const std::filesystem::path& jobFile, const PRIVDEVMODE& record,
                                                     const std::filesystem::path& directory)
{
    const std::vector<uint8_t> bytes = FileBytes(jobFile);
    const auto components = qx::test::RasterComponents(bytes);
    // Rows are read as wide as the sheet's longer side, whichever way it is turned; they cross
    // its shorter side, the longer one only for a booklet's doubled sheet.
    const uint32_t bound = std::max(record.pdmPageWidth, record.pdmPageHeight);
    const std::vector<size_t> rowBytes = qx::test::PlaneRowBytes(components, bound, record.pdmXRes);
    if (rowBytes.empty())
        throw ImageError(jobFile.string() + " configures no raster");
    qx::test::DecodedJob job = qx::test::DecodeJob(bytes, rowBytes);
    std::filesystem::create_directories(directory);
    std::vector<std::filesystem::path> written;
    for (size_t n = 0; n < job.pages.size(); ++n) {
        const qx::test::InkLevels levels(std::move(job.pages[n]), rowBytes);
        const uint32_t width = std::min(levels.Width(), PrintableWidth(record, levels.Width(), bound));
        Pictures pictures(width, std::max<uint32_t>(levels.Height(), 1));
        for (uint32_t y = 0; y < levels.Height(); ++y)
            for (uint32_t x = 0; x < width; ++x)
                pictures.Set(x, y, {levels.Coverage(0, x, y), levels.Coverage(1, x, y), levels.Coverage(2, x, y),
                                    levels.Coverage(3, x, y)});
        const std::string page = "page" + std::to_string(n + 1);
        written.push_back(directory / (page + ".png"));
        WritePng(written.back(), pictures.width, pictures.height, 3, pictures.colour);
        for (size_t ink = 0; ink < kInks.size(); ++ink) {
            written.push_back(directory / (page + "-" + kInks[ink] + ".png"));
            WritePng(written.back(), pictures.width, pictures.height, 1, pictures.inks[ink]);
        }
    }
    return written;
}

} // namespace qx::print
