// One RGB page printed on the whole road and on the direct path, with the same job record.
#include "tests/support/road_and_direct.h"

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

#include "tests/support/whole_road.h"
#include "tools/qxprint/job/job_record.h"
#include "tools/qxprint/job/page_drawing.h"
#include "tools/qxprint/job/page_printer.h"
#include "tools/qxprint/job/print_job.h"

namespace qx::road {
namespace {

// Turns the empty name that EnsurePrinter gives on failure into an exception, so callers get a
// usable name or none.
std::u16string Printer(Model model)
{
    std::u16string printer = qx::print::EnsurePrinter(model);
    if (printer.empty())
        throw std::runtime_error("the printer cannot be installed");
    return printer;
}

// The direct path's choices: plain paper, without the page flag that asks for a tint.
void DirectChoices(PRIVDEVMODE& record)
{
    record.pdmMediaType = 0x0400;
    record.pdmTargetPaper = 1;
}

// A result without a job file counts as a failure even when its status is not negative, so callers
// use jobFile without checking it.
qx::print::PrintResult Direct(const RgbImage& image, Model model)
{
    qx::print::PrintResult result = qx::print::PrintImage(image, model);
    if (result.status < 0 || result.jobFile.empty())
        throw std::runtime_error("the direct path failed with " + std::to_string(result.status));
    return result;
}

// Right and bottom are exclusive and clipped to the image. Left and top need no clipping: a start
// past the edge makes the loop empty.
void Fill(RgbImage& image, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom, std::array<uint8_t, 3> colour)
{
    for (uint32_t y = top; y < std::min(bottom, image.height); ++y)
        for (uint32_t x = left; x < std::min(right, image.width); ++x)
            std::copy(colour.begin(), colour.end(), image.rgb.begin() + static_cast<ptrdiff_t>((size_t{y} * image.width + x) * 3));
}

} // namespace

// A one-row image as wide as no page is takes the printable width; a one-column image as tall
// as no page is takes the printable height.
PageSize DirectPageSize(Model model)
{
    // Measured once per model and kept for the life of the process, with slot 0 for Qx7 and slot 1
    // for any other model. A width of 0 marks a size not measured yet.
    static std::array<PageSize, 2> known{};
    PageSize& size = known[model == Model::Qx7 ? 0 : 1];
    if (size.width == 0) {
        // Only the placed size matters here, so each measuring job's file is removed at once and
        // does not pile up in the spooler.
        const qx::print::PrintResult wide = Direct(WhiteImage({8000, 1}), model);
        std::filesystem::remove(wide.jobFile);
        const qx::print::PrintResult tall = Direct(WhiteImage({1, 8000}), model);
        std::filesystem::remove(tall.jobFile);
        // Stored only after both prints succeeded; if one throws, the width stays 0 and the next
        // call measures again.
        size = {wide.placedWidth, tall.placedHeight};
    }
    return size;
}

std::filesystem::path PrintDirect(const RgbImage& image, Model model)
{
    return Direct(image, model).jobFile;
}

std::filesystem::path PrintOnRoad(const RgbImage& image, Model model)
{
    const std::u16string printer = Printer(model);
    const auto record = qx::print::PrepareJobRecord(printer, DirectChoices);
    if (!record)
        throw std::runtime_error("the printer refused the job record");
    const auto bitmap = std::make_shared<const qx::host::Image>(qx::print::SourceBitmap(image));
    // The bitmap is captured by reference down to the page's drawer, so it must stay alive until
    // PrintDocument returns. The area is copied, because the drawer runs after this call, and its
    // parameter, are over.
    const qx::print::LayOut layOut = [&bitmap](const qx::print::PageArea& area) {
        qx::print::Document document;
        document.pages.push_back([&bitmap, area](qx::host::Job& job) { qx::print::DrawImagePage(job, area, bitmap); });
        return document;
    };
    return qx::print::PrintDocument({printer, std::nullopt}, *record, u"road and direct", layOut).file;
}

RgbImage WhiteImage(PageSize size)
{
    // Three bytes a pixel with no padding between rows, the layout that Fill and PhotoImage index
    // by. Widening to size_t comes first, so that the product is not cut to 32 bits.
    return RgbImage{size.width, size.height, std::vector<uint8_t>(size_t{size.width} * size.height * 3, 0xFF)};
}

RgbImage PhotoImage(PageSize size)
{
    const auto photo = SyntheticPhoto(static_cast<LONG>(size.width), static_cast<LONG>(size.height));
    RgbImage image = WhiteImage(size);
    for (uint32_t y = 0; y < size.height; ++y) {
        // The photo's rows are stride bytes apart, which may be more than width * 3, while the
        // RgbImage rows are packed; each side needs its own row start.
        const BYTE* from = photo->bits.data() + size_t{y} * static_cast<size_t>(photo->stride);
        uint8_t* to = image.rgb.data() + size_t{y} * size.width * 3;
        for (uint32_t x = 0; x < size.width; ++x, from += 3, to += 3) {
            // The photo holds blue, green, red; RgbImage holds red, green, blue.
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    return image;
}

RgbImage TextImage(PageSize size)
{
    RgbImage image = WhiteImage(size);
    constexpr uint32_t kMargin = 90;
    constexpr uint32_t kLinePitch = 50;
    constexpr uint32_t kCapHeight = 30;
    // A fixed seed gives the same words on every run, so the bytes of two prints can be compared.
    uint32_t seed = 12345;
    // A line is drawn only if its full height and the bottom margin fit: a page 300 high gets
    // lines at 90 and 140, as 190 + 30 + 90 is past 300.
    for (uint32_t line = kMargin; line + kCapHeight + kMargin < size.height; line += kLinePitch)
        for (uint32_t x = kMargin; x + kMargin < size.width;) {
            // A linear congruential step that relies on unsigned wrap-around. The word length is
            // taken from bit 16 up, because the low bits of such a generator repeat after few
            // steps.
            seed = seed * 1103515245 + 12345;
            const uint32_t word = 40 + (seed >> 16) % 160;
            // Words are 40 to 199 pixels wide; the last one of a line is cut at the right margin.
            Fill(image, x, line, std::min(x + word, size.width - kMargin), line + kCapHeight, {0, 0, 0});
            x += word + 24;
        }
    return image;
}

RgbImage PatchesImage(PageSize size)
{
    static constexpr std::array<std::array<uint8_t, 3>, 12> kColours{{{255, 0, 0},
                                                                      {0, 255, 0},
                                                                      {0, 0, 255},
                                                                      {0, 255, 255},
                                                                      {255, 0, 255},
                                                                      {255, 255, 0},
                                                                      {0, 0, 0},
                                                                      {64, 64, 64},
                                                                      {128, 128, 128},
                                                                      {192, 192, 192},
                                                                      {128, 32, 0},
                                                                      {0, 64, 128}}};
    RgbImage image = WhiteImage(size);
    const uint32_t cellWidth = size.width / 3;
    const uint32_t cellHeight = size.height / 4;
    for (uint32_t i = 0; i < kColours.size(); ++i) {
        // Patch i goes in column i % 3 and row i / 3, inset by an eighth of the cell and three
        // quarters of it in size. On a 300 x 400 page the cells are 100 x 100, so patch 4 covers
        // 112 up to 187 both ways and white is left around it.
        const uint32_t left = i % 3 * cellWidth + cellWidth / 8;
        const uint32_t top = i / 3 * cellHeight + cellHeight / 8;
        Fill(image, left, top, left + cellWidth * 3 / 4, top + cellHeight * 3 / 4, kColours[i]);
    }
    return image;
}

RgbImage RectangleImage(PageSize size)
{
    RgbImage image = WhiteImage(size);
    Fill(image, size.width / 3, size.height / 3, size.width * 2 / 3, size.height * 2 / 3, {0, 0, 0});
    return image;
}

} // namespace qx::road
