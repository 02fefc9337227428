// Whole jobs through the installed driver set, and the pages the tests and benchmarks print.
#include "tests/support/whole_road.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/spool/spool_admin.h"
#include "platform/spool/winspool.h"
#include "platform/win/last_error.h"

namespace qx::road {

using qx::host::Brush;
using qx::host::Fix;
using qx::host::FontSpec;
using qx::host::Image;
using qx::host::Job;
using qx::host::PathSpec;
using qx::host::Rgb;

bool InstallPrinter(std::u16string_view name, std::u16string_view model, const std::filesystem::path& driverDirectory)
{
    qx::spool::DriverInstall driver;
    driver.name = model;
    driver.directory = driverDirectory.u16string();
    driver.driverPath = u"libqeltakmd.so";
    driver.dataFile = u"libqeltamon.so";
    driver.configFile = u"libqeltagui.so";
    if (qx::spool::InstallDriver(driver) != ERROR_SUCCESS)
        return false;
    const LONG status = qx::spool::AddPrinter(name, model, u"LPT1:", PRINTER_ATTRIBUTE_LOCAL);
    // A printer left by an earlier call counts as installed, so calling this again is harmless.
    return status == ERROR_SUCCESS || status == ERROR_PRINTER_ALREADY_EXISTS;
}

namespace {

// Grain can push a colour below 0 or above 255; a plain cast would wrap, turning 258 into 2 and
// leaving bright specks in dark areas or the reverse.
BYTE Clamp(int value)
{
    return static_cast<BYTE>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// A triangle wave over `period` pixels, 0..255.
int Wave(LONG at, LONG period)
{
    const LONG phase = at % period;
    // Rises over the first half of the period and falls over the second: with a period of 100,
    // phase 25 gives 127, phase 50 gives 255 and phase 75 gives 127 again. The period must not be
    // 0.
    return static_cast<int>((phase < period / 2 ? phase : period - phase) * 510 / period);
}

} // namespace

std::shared_ptr<const Image> SyntheticPhoto(LONG width, LONG height)
{
    auto photo = std::make_shared<Image>(Image::Blank(width, height, BMF_24BPP));
    // The fixed start value makes the grain, and with it the whole picture, the same on every run.
    uint32_t noise = 0x2545F491u;
    for (LONG y = 0; y < height; ++y) {
        BYTE* row = photo->bits.data() + static_cast<size_t>(y) * static_cast<size_t>(photo->stride);
        for (LONG x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            // The top four bits, 0 to 15, moved to -8 to 7. One grain value serves all three
            // colours of a pixel, so it changes brightness more than hue.
            const int grain = static_cast<int>(noise >> 28) - 8;
            const int red = static_cast<int>(x * 255 / width);
            // Red runs across and blue down, while green waves along the diagonal about three
            // times over the width. The + 1 keeps the period above 0 for widths under 3.
            const int green = Wave(x + y, width / 3 + 1);
            const int blue = static_cast<int>(y * 255 / height);
            // 24-bit rows hold blue, green, red.
            row[3 * x] = Clamp(blue + grain);
            row[3 * x + 1] = Clamp(green + grain);
            row[3 * x + 2] = Clamp(red + grain);
        }
    }
    return photo;
}

void DrawPhotoPage(Job& job, const std::shared_ptr<const Image>& photo)
{
    const auto pageWidth = static_cast<LONG>(job.GdiInfo().ulHorzRes);
    const auto pageHeight = static_cast<LONG>(job.GdiInfo().ulVertRes);
    // Fitted to the printable area, keeping its aspect.
    LONG width = pageWidth;
    // Tries the full page width first; the product is taken in 64 bits because two LONG sizes can
    // overflow 32.
    LONG height = static_cast<LONG>(static_cast<int64_t>(photo->height) * pageWidth / photo->width);
    // Too tall at full width, so the height decides instead. On a 2400 x 3200 page a 3000 x 2000
    // photo stays at 2400 x 1600, while a 1000 x 2000 one would be 4800 high and becomes 1600 x
    // 3200.
    if (height > pageHeight) {
        height = pageHeight;
        width = static_cast<LONG>(static_cast<int64_t>(photo->width) * pageHeight / photo->height);
    }
    job.StretchBlt(photo, RECTL{0, 0, width, height});
}

void DrawTextPage(Job& job)
{
    const auto pageHeight = static_cast<LONG>(job.GdiInfo().ulVertRes);
    struct Face {
        const char16_t* family;
        LONG emHeight;
        bool bold;
        bool italic;
        COLORREF colour;
    };
    static constexpr std::array<Face, 5> kFaces{{{u"Times New Roman", 50, false, false, Rgb(0, 0, 0)},
                                                  {u"Arial", 42, true, false, Rgb(0, 0, 0)},
                                                  {u"Courier New", 38, false, false, Rgb(0, 0, 0)},
                                                  {u"Times New Roman", 100, false, true, Rgb(0, 0, 160)},
                                                  {u"Arial", 33, false, false, Rgb(180, 0, 0)}}};
    static constexpr std::u16string_view kLine =
        u"The quick brown fox jumps over the lazy dog; 0123456789 — fine print, wide and narrow.";
    LONG baseline = 120;
    // Lines are drawn until the baseline comes within 60 of the bottom, taking the faces in turn.
    // The text is not wrapped or measured against the page width.
    for (size_t line = 0; baseline < pageHeight - 60; ++line) {
        const Face& face = kFaces[line % kFaces.size()];
        FontSpec font{face.family, face.emHeight, face.bold, face.italic};
        job.TextOut(font, kLine, POINTL{60, baseline}, face.colour);
        // Moves on by 1.2 times the em height of the face just drawn, in whole numbers: the first
        // baselines are 120, 180, 230, 275 and 395.
        baseline += face.emHeight * 6 / 5;
    }
}

void DrawVectorPage(Job& job)
{
    const auto pageWidth = static_cast<LONG>(job.GdiInfo().ulHorzRes);
    const Brush black = Brush::Solid(Rgb(0, 0, 0));
    // The lines fan out, each dropping 15 more than the one before, so many slopes are covered.
    // Every third is black; in the others red rises to 230 as blue falls to 10, within a BYTE for
    // all 24.
    for (LONG i = 0; i < 24; ++i) {
        const Brush pen = Brush::Solid(Rgb(static_cast<BYTE>(i * 10), 0, static_cast<BYTE>(240 - i * 10)));
        job.LineTo(POINTL{100, 100 + i * 20}, POINTL{pageWidth - 100, 140 + i * 35}, i % 3 == 0 ? black : pen);
    }
    PathSpec dashed;
    dashed.MoveTo(Fix(100, 1000)).LineTo(Fix(pageWidth - 100, 1000)).LineTo(Fix(pageWidth / 2, 1300)).Close();
    job.StrokePath(dashed, black, qx::host::LineStyle{{12, 6}});
    // Two curves joined at x 300 and 900. A cubic reaches three quarters of the way to its control
    // points, so the shape spans y 1450 to 1750, not 1400 to 1800.
    PathSpec ellipse;
    ellipse.MoveTo(Fix(300, 1600))
        .BezierTo(Fix(300, 1400), Fix(900, 1400), Fix(900, 1600))
        .BezierTo(Fix(900, 1800), Fix(300, 1800), Fix(300, 1600))
        .Close();
    job.FillPath(ellipse, Brush::Solid(Rgb(0, 160, 80)));
    // A five-pointed star drawn in one stroke, so its edges cross. Winding mode fills the middle
    // too, where alternate mode would leave a hole.
    PathSpec star;
    star.MoveTo(Fix(1500, 1400)).LineTo(Fix(1700, 1900)).LineTo(Fix(1250, 1580)).LineTo(Fix(1750, 1580)).LineTo(Fix(1300, 1900)).Close();
    job.StrokeAndFillPath(star, black, {}, Brush::Hatch(HS_DIAGCROSS, Rgb(200, 0, 200), Rgb(255, 255, 200)), {},
                          FP_WINDINGMODE);
    for (LONG i = 0; i < 12; ++i) {
        // Dividing by 11, the last index, makes the twelve steps reach both 0 and 255.
        const auto level = static_cast<BYTE>(i * 255 / 11);
        const LONG left = 100 + i * 180;
        job.FillRect(RECTL{left, 2100, left + 160, 2300}, Brush::Solid(Rgb(level, level, level)));
        job.FillRect(RECTL{left, 2350, left + 160, 2550},
                     Brush::Solid(Rgb(static_cast<BYTE>(255 - level), level, static_cast<BYTE>(i * 20))));
    }
}

void DrawBlankPage(Job&) {}

SpooledRun RunSpooledJob(const qx::host::Driver& driver, std::u16string_view printerName, const PRIVDEVMODE* record,
                         int pages, const PageDrawer& draw, const BeforeEnd& beforeEnd)
{
    SpooledRun run;
    HANDLE printer = nullptr;
    // OpenPrinterW takes a pointer to non-const, terminated text, which a string_view cannot give;
    // hence the copy.
    std::u16string name(printerName);
    if (!OpenPrinterW(name.data(), &printer, nullptr))
        return run;
    std::u16string document = u"Whole road";
    WCHAR type[] = u"RAW";
    DOC_INFO_1W info{document.data(), nullptr, type};
    run.jobId = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
    if (run.jobId != 0) {
        qx::host::JobSettings settings;
        // Without a record the devmode stays empty.
        if (record != nullptr) {
            const auto* bytes = reinterpret_cast<const BYTE*>(record);
            settings.devmode.assign(bytes, bytes + sizeof *record);
        }
        settings.deviceName = name;
        settings.printer = printer;
        settings.jobId = run.jobId;
        // Declared inside this block so that the job is gone before the printer handle it was
        // given is closed below.
        Job job(driver, settings);
        run.started = job.StartDoc();
        for (int page = 1; page <= pages && run.started; ++page) {
            const bool opened = job.StartPage();
            if (opened && draw)
                draw(job, page);
            // EndPage is called only for a page that opened. With three pages asked for and the
            // second failing to open, the list ends as true, false.
            run.pagesCompleted.push_back(opened && job.EndPage().completed);
            // Read before the next page's calls can replace it.
            if (!run.pagesCompleted.back())
                run.lastError = GetLastError();
            // A page that fails to open ends the loop, whereas one that fails in EndPage is only
            // recorded.
            if (!opened)
                break;
        }
        // Runs even when the driver did not start the document, since the spooler job exists by
        // then.
        if (beforeEnd)
            beforeEnd(printer, run.jobId);
        // A document the driver did not start has nothing to end.
        run.ended = run.started && job.EndDoc();
    }
    EndDocPrinter(printer);
    ClosePrinter(printer);
    return run;
}

RoadOutcome PrintJob(const qx::host::Driver& driver, std::u16string_view printerName, const PRIVDEVMODE* record,
                     int pages, const PageDrawer& draw)
{
    const SpooledRun run = RunSpooledJob(driver, printerName, record, pages, draw);
    RoadOutcome outcome;
    // The count must be checked as well: the list is shorter when a page did not open, and all_of
    // is true for an empty list.
    outcome.completed = run.started && run.ended && std::ssize(run.pagesCompleted) == pages &&
                        std::ranges::all_of(run.pagesCompleted, std::identity{});
    // Given for a failed job too, so that the caller can still find and remove the file.
    if (run.jobId != 0)
        outcome.jobFile = qx::spool::JobFilePath(run.jobId);
    return outcome;
}

uint64_t Fnv1a(const std::vector<uint8_t>& bytes)
{
    // The hash of no bytes is this start value. Each byte is XORed in before the multiplication,
    // which makes it FNV-1a and not FNV-1, and the product wraps modulo 2^64 by design.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

} // namespace qx::road
