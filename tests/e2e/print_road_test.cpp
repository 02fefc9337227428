// The print host on the whole print road: files drawn with application drawing calls through
// the real driver entry, back end, render engine, print job engine and halftoning, the job's
// bytes decoded as the printer reads them. Pages are A6 cards, to stay quick, at the quality
// whose print mode has the colour planes from the first band on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/spool/spool_admin.h"
#include "platform/win/machine_root.h"
#include "tests/e2e/e2e_job.h"
#include "tests/e2e/host_process.h"
#include "tests/e2e/host_run.h"
#include "tests/support/ink_levels.h"
#include "tests/support/pcl_job_decoder.h"
#include "tools/qxprint/document/document.h"
#include "tools/qxprint/job/job_sheets.h"
#include "tools/qxprint/job/model_choices.h"
#include "tools/qxprint/job/print_job.h"
#include "tools/qxprint/print_options.h"

namespace {

using qx::e2e::FileBytes;
using qx::e2e::FileNamesIn;
using qx::e2e::HostRun;
using qx::e2e::Ink;
using qx::e2e::InkOf;
using qx::e2e::kSmallPage;
using qx::e2e::RunHost;
using qx::e2e::WithoutClock;
using qx::print::RgbImage;

// Rows are read at most this wide: wider than any page here.
constexpr uint32_t kRowBound = 2400;

// The job's pages as ink levels at the colour resolution.
std::vector<qx::test::InkLevels> Pages(const std::vector<uint8_t>& job)
{
    const auto components = qx::test::RasterComponents(job);
    const std::vector<size_t> rowBytes = qx::test::PlaneRowBytes(components, kRowBound, 300);
    qx::test::DecodedJob decoded = qx::test::DecodeJob(job, rowBytes);
    std::vector<qx::test::InkLevels> pages;
    for (auto& page : decoded.pages)
        pages.emplace_back(std::move(page), rowBytes);
    return pages;
}

class PrintRoad : public testing::Test {
protected:
    static void SetUpTestSuite() { qx::e2e::DrawTextAsGlyphs(); }

    PrintRoad() : dir_("road") { std::filesystem::create_directories(dir_ / "out"); }

    // The print host's program with the arguments, the small page (at draft quality unless they
    // choose one) and a job file in out/.
    HostRun Print(std::vector<std::string_view> arguments, FILE* progress = nullptr)
    {
        const std::string port = (dir_ / "out" / "job.prn").string();
        const bool quality = std::ranges::find(arguments, "--quality") != arguments.end();
        arguments.insert(arguments.begin(), std::begin(kSmallPage), std::end(kSmallPage) - (quality ? 2 : 0));
        arguments.insert(arguments.end(), {"--port", port});
        return RunHost(arguments, progress);
    }

    std::vector<uint8_t> JobBytes() const { return FileBytes(dir_ / "out" / "job.prn"); }

    // 200 x 100: the top half in `colour`, the bottom half white.
    static RgbImage HalfColoured(std::array<uint8_t, 3> colour)
    {
        RgbImage image{200, 100, std::vector<uint8_t>(200 * 100 * 3, 255)};
        for (size_t i = 0; i < 200 * 50; ++i)
            std::copy(colour.begin(), colour.end(), image.rgb.begin() + static_cast<ptrdiff_t>(i * 3));
        return image;
    }

    const qx::e2e::HostDirectory dir_;
};

// A wide image fitted to the page fills its width; its dark top half is all the ink there
// is, a quarter of the width high. (Draft on plain paper prints one black plane.)
TEST_F(PrintRoad, ImagesPrintInkWhereTheirPixelsAreDarkAndNoneWhereWhite)
{
    for (const char* file : {"red.png", "blue.ppm"}) {
        SCOPED_TRACE(file);
        const RgbImage image = HalfColoured(file[0] == 'r' ? std::array<uint8_t, 3>{90, 0, 0} : std::array<uint8_t, 3>{0, 0, 90});
        const std::string path = (dir_ / file).string();
        if (std::string_view(file).ends_with(".png"))
            qx::print::WritePng(path, image.width, image.height, 3, image.rgb);
        else
            qx::print::WritePpm(path, image);
        const HostRun run = Print({path});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto pages = Pages(JobBytes());
        ASSERT_EQ(pages.size(), 1u);
        const Ink ink = InkOf(pages[0]);
        ASSERT_GT(ink.Width(), 300u);
        EXPECT_NEAR(ink.Height(), ink.Width() / 4.0, ink.Width() * 0.03);
        const double area = double(ink.Width()) * ink.Height();
        EXPECT_GT(ink.amount[0], area * 0.5);
    }
}

// Text prints in black ink only, in the top lines of its block below the top margin, and a
// form feed starts a page.
TEST_F(PrintRoad, TextPrintsBlackInTheLinesItFillsAndPaginates)
{
    const HostRun run = Print({dir_.File("note.txt", "HELLO, PRINTER\nsecond line\n\fpage two\n")});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto pages = Pages(JobBytes());
    ASSERT_EQ(pages.size(), 2u);
    const Ink first = InkOf(pages[0]);
    EXPECT_GT(first.amount[0], 0);
    EXPECT_EQ(first.amount[1] + first.amount[2] + first.amount[3], 0);
    // Two lines of 10-point text at 300 dots per inch: 2 x 50 dots, 14 characters of 25, below
    // a margin of at most three quarters of an inch.
    EXPECT_GT(first.top, 100u);
    EXPECT_LT(first.top, 240u);
    EXPECT_LT(first.bottom - first.top, 110u);
    EXPECT_NEAR(first.Width(), 14 * 25, 30);
    EXPECT_GT(first.left, 0u) << "the printable area starts inside the sheet's margin";
    EXPECT_GT(InkOf(pages[1]).amount[0], 0);
}

TEST_F(PrintRoad, TheSameJobTwiceGivesTheSameBytes)
{
    const std::string text = dir_.File("note.txt", "same\n");
    const std::string image = (dir_ / "image.ppm").string();
    qx::print::WritePpm(image, HalfColoured({0, 128, 0}));
    ASSERT_EQ(Print({image, text}).status, 0);
    const auto first = JobBytes();
    ASSERT_EQ(Print({image, text}).status, 0);
    EXPECT_EQ(WithoutClock(JobBytes()), WithoutClock(first));
    EXPECT_EQ(Pages(first).size(), 2u);
}

// Where the first plane of a raster row with several planes has been sent: past the first
// plane command (ESC*b#V, or #v inside a combined command) and its data.
size_t AfterFirstPlaneOfARow(const std::vector<uint8_t>& job)
{
    static constexpr std::string_view kRaster = "\033*b";
    for (auto at = std::search(job.begin(), job.end(), kRaster.begin(), kRaster.end()); at != job.end();
         at = std::search(at + 1, job.end(), kRaster.begin(), kRaster.end())) {
        auto next = at + static_cast<ptrdiff_t>(kRaster.size());
        while (next != job.end()) {
            size_t value = 0;
            for (; next != job.end() && std::isdigit(*next) != 0; ++next)
                value = value * 10 + (*next - '0');
            if (next == job.end())
                break;
            const char terminator = static_cast<char>(*next++);
            if (terminator == 'V' || terminator == 'v')
                return static_cast<size_t>(next - job.begin()) + value;
            if (terminator != 'm')
                break;
        }
    }
    return job.size();
}

// The job file as the spooler hands it over, opened by its name.
qx::spool::WrittenFile Written(const std::filesystem::path& file)
{
    return {qx::OwnedDescriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC)), qx::OwnedDescriptor(), file.string(), file};
}

// The host counts the sheets of a job as the printer reads them, every row decoded but none
// kept: the count is the decoded pages', and a job that does not read back is refused.
TEST_F(PrintRoad, TheHostCountsTheSheetsThePrinterReads)
{
    const std::string image = (dir_ / "image.ppm").string();
    qx::print::WritePpm(image, HalfColoured({200, 40, 40}));
    ASSERT_EQ(Print({image, dir_.File("note.txt", "one\n\ftwo\n"), "--quality", "normal"}).status, 0);
    const std::vector<uint8_t> job = JobBytes();
    PRIVDEVMODE record{};
    record.pdmXRes = 300;
    const std::filesystem::path file = dir_ / "out" / "job.prn";
    EXPECT_EQ(qx::print::SheetsInJob(Written(file), record).sides, 3u);
    EXPECT_EQ(Pages(job).size(), 3u);

    const size_t inRow = AfterFirstPlaneOfARow(job);
    ASSERT_LT(inRow, job.size()) << "a colour row sends its planes one by one";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> resetInRow(job.begin(), job.begin() + static_cast<ptrdiff_t>(inRow));
    resetInRow.insert(resetInRow.end(), {0x1B, 'E'});
    const Case cases[] = {
        {"cut inside a row's data", {job.begin(), job.begin() + static_cast<ptrdiff_t>(inRow - 1)}},
        {"reset inside a raster row", resetInRow},
    };
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        EXPECT_THROW(qx::print::SheetsInJob(Written(file), record), qx::print::JobError) << c.name;
    }
}

// The record asks the back end to spool the pages and replay them: a document of one page
// replays to the bytes it prints directly.
TEST_F(PrintRoad, DirectAndSpoolModeGiveTheSameBytes)
{
    const std::u16string printer = qx::print::EnsurePrinter(qx::print::Model::Qx7);
    const auto choices = qx::print::LoadModelChoices(printer);
    ASSERT_TRUE(choices);
    const std::vector<std::string_view> arguments = {"--paper", "A6 Card", "--quality", "draft", "x"};
    const auto options = qx::print::ParseArguments(arguments);
    const auto choose = qx::print::RecordChoicesFor(options.job, *choices);
    const std::string path = (dir_ / "image.ppm").string();
    qx::print::WritePpm(path, HalfColoured({0, 0, 0}));
    const std::vector<qx::print::InputFile> files = {qx::print::ReadInput(path)};
    std::vector<std::vector<uint8_t>> jobs;
    for (const bool spool : {false, true}) {
        const auto record = qx::print::PrepareJobRecord(printer, [&](PRIVDEVMODE& r) {
            choose(r);
            r.pdmFlags = static_cast<WORD>(spool ? r.pdmFlags | 0x01 : r.pdmFlags & ~0x01);
        });
        ASSERT_TRUE(record);
        const auto job = qx::print::PrintDocument({printer, std::nullopt}, *record, u"modes",
                                                  [&](const qx::print::PageArea& area) {
                                                      return qx::print::LayOutFiles(files, area);
                                                  });
        jobs.push_back(WithoutClock(FileBytes(job.file)));
    }
    ASSERT_FALSE(Pages(jobs[0]).empty());
    EXPECT_EQ(jobs[1], jobs[0]);
}

// Mean coverage of each ink (K C M Y) over a rectangle of the page.
std::array<double, 4> MeanInk(const qx::test::InkLevels& page, uint32_t left, uint32_t top, uint32_t right,
                              uint32_t bottom)
{
    std::array<double, 4> sum{};
    for (uint32_t y = top; y < bottom; ++y)
        for (uint32_t x = left; x < right; ++x)
            for (int i = 0; i < 4; ++i)
                sum[i] += page.Coverage(i, x, y);
    const double dots = double(right - left) * (bottom - top);
    for (double& s : sum)
        s /= dots;
    return sum;
}

// A photograph of patches in the primaries, the secondaries, grey, black and white, on photo
// paper at every quality it has: each patch lands in the inks of its colour and in no other
// (grey and black may take some cyan, magenta and yellow beside their black).
TEST_F(PrintRoad, ImageColoursLandInTheirInks)
{
    struct Patch {
        std::array<uint8_t, 3> rgb;
        std::array<bool, 4> inks; // K C M Y
    };
    const Patch patches[] = {
        {{255, 0, 0}, {false, false, true, true}},   {{0, 255, 0}, {false, true, false, true}},
        {{0, 0, 255}, {false, true, true, false}},   {{0, 255, 255}, {false, true, false, false}},
        {{255, 0, 255}, {false, false, true, false}}, {{255, 255, 0}, {false, false, false, true}},
        {{128, 128, 128}, {true, false, false, false}}, {{0, 0, 0}, {true, false, false, false}},
        {{255, 255, 255}, {false, false, false, false}},
    };
    constexpr uint32_t kSide = 40;
    const uint32_t count = static_cast<uint32_t>(std::size(patches));
    RgbImage image{count * kSide, kSide, std::vector<uint8_t>(size_t{count} * kSide * kSide * 3)};
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < count * kSide; ++x)
            std::copy_n(patches[x / kSide].rgb.begin(), 3, image.rgb.begin() + (size_t{y} * count * kSide + x) * 3);
    const std::string path = (dir_ / "patches.ppm").string();
    qx::print::WritePpm(path, image);
    // Plain paper's media id carries bits in the byte the page flags share: it prints in
    // colour all the same.
    const std::pair<std::string_view, std::string_view> jobs[] = {
        {"Photo Paper", "best"}, {"Photo Paper", "normal"}, {"Plain Paper", "normal"}, {"Plain Paper", "best"}};
    for (const auto& [media, quality] : jobs) {
        SCOPED_TRACE(std::string(media) + " " + std::string(quality));
        const HostRun run = Print({"--media", media, "--quality", quality, path});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto pages = Pages(JobBytes());
        ASSERT_EQ(pages.size(), 1u);
        const Ink ink = InkOf(pages[0]);
        // The white patch has no ink: the inked width is all the other patches.
        const double side = double(ink.Width()) / (count - 1);
        ASSERT_GT(side, 20);
        for (uint32_t k = 0; k < count; ++k) {
            SCOPED_TRACE(k);
            const auto left = static_cast<uint32_t>(ink.left + k * side + side / 4);
            const auto right = static_cast<uint32_t>(ink.left + (k + 1) * side - side / 4);
            const auto mean = MeanInk(pages[0], left, ink.top + ink.Height() / 4, right, ink.bottom - ink.Height() / 4);
            for (int i = 0; i < 4; ++i) {
                if (patches[k].inks[i]) {
                    EXPECT_GT(mean[i], 0.25) << "ink " << i;
                } else if (i == 0 || !patches[k].inks[0]) {
                    EXPECT_LT(mean[i], 0.01) << "ink " << i;
                }
            }
        }
    }
}

// Solid fills on plain paper at the default quality go to the palettised colour plane as
// page-palette colours: a red fill lands in magenta and yellow, a grey one in black or in
// all three colours, and neither comes out solid black.
TEST_F(PrintRoad, SolidFillColoursLandInTheirInks)
{
    const std::u16string printer = qx::print::EnsurePrinter(qx::print::Model::Qx7);
    const auto choices = qx::print::LoadModelChoices(printer);
    ASSERT_TRUE(choices);
    const std::vector<std::string_view> arguments = {"--paper", "A6 Card", "x"};
    const auto record =
        qx::print::PrepareJobRecord(printer, qx::print::RecordChoicesFor(qx::print::ParseArguments(arguments).job, *choices));
    ASSERT_TRUE(record);
    const qx::print::LayOut fills = [](const qx::print::PageArea& area) {
        qx::print::Document document;
        document.pages.push_back([side = area.width / 4](qx::host::Job& job) {
            job.FillRect({side, side, 2 * side, 2 * side}, qx::host::Brush::Solid(qx::host::Rgb(255, 0, 0)));
            job.FillRect({2 * side, side, 3 * side, 2 * side}, qx::host::Brush::Solid(qx::host::Rgb(128, 128, 128)));
        });
        return document;
    };
    qx::print::PrintDocument({printer, dir_ / "out" / "job.prn"}, *record, u"fills", fills);
    const auto pages = Pages(JobBytes());
    ASSERT_EQ(pages.size(), 1u);
    const Ink ink = InkOf(pages[0]);
    ASSERT_GT(ink.Width(), 40u);
    const uint32_t half = ink.Width() / 2, top = ink.top + ink.Height() / 4, bottom = ink.bottom - ink.Height() / 4;
    const auto red = MeanInk(pages[0], ink.left + half / 4, top, ink.left + half * 3 / 4, bottom);
    const auto grey = MeanInk(pages[0], ink.left + half * 5 / 4, top, ink.left + half * 7 / 4, bottom);
    EXPECT_GT(red[2], 0.25);
    EXPECT_GT(red[3], 0.25);
    EXPECT_LT(red[0], 0.6) << "red is not solid black";
    EXPECT_GT(grey[0] + std::min({grey[1], grey[2], grey[3]}), 0.1);
    EXPECT_LT(grey[0], 0.9) << "a mid grey is not solid black";
}

// What the command line asks for is still in the record the driver gets, once the driver's
// user interface has merged and laid it out.
TEST_F(PrintRoad, LayoutOptionsReachThePreparedRecord)
{
    const auto prepared = [](std::vector<std::string_view> arguments) {
        const auto record = qx::e2e::PreparedRecord(std::move(arguments));
        EXPECT_TRUE(record);
        return record.value_or(PRIVDEVMODE{});
    };
    const PRIVDEVMODE nup = prepared({"--paper", "A4", "--pages-per-sheet", "4", "--copies", "2", "--collate"});
    EXPECT_EQ(nup.dm.dmPaperSize, 9);
    EXPECT_EQ(+nup.pdmLayout, kLayoutPagesPerSheet);
    EXPECT_EQ(nup.pdmNup & 0x3F, 2);
    EXPECT_EQ(nup.dm.dmCopies, 2);
    EXPECT_EQ(nup.dm.dmCollate, 1);
    EXPECT_NE(nup.dm.dmLogPixels, 0) << "the cell resolution of the laid-out page";
    const PRIVDEVMODE poster = prepared({"--poster", "3", "--orientation", "landscape"});
    EXPECT_EQ(+poster.pdmLayout, kLayoutPoster);
    EXPECT_EQ(+poster.pdmPosterSize, 3);
    EXPECT_EQ(poster.dm.dmOrientation, 2);
    EXPECT_EQ(+poster.pdmLogPageWidth, 3 * poster.pdmPageWidth);
    const PRIVDEVMODE booklet = prepared({"--booklet", "--duplex", "long-edge", "--watermark", "DRAFT"});
    EXPECT_EQ(+booklet.pdmLayout, kLayoutBooklet);
    EXPECT_EQ(+booklet.pdmDuplex, 2);
    EXPECT_NE(booklet.pdmFlags & kJobFlagWatermark, 0);
    const PRIVDEVMODE scaled = prepared({"--scale", "50", "--media", "Photo Paper", "--quality", "best"});
    EXPECT_EQ(+scaled.pdmLayout, kLayoutScaled);
    EXPECT_EQ(+scaled.pdmLogXRes, scaled.pdmXRes / 2);
    EXPECT_EQ(+scaled.pdmMediaType, 0x040D);
    EXPECT_EQ(+scaled.pdmPrintQuality, 0);
}

// Each bad input is refused with one line and leaves no job anywhere.
TEST_F(PrintRoad, BadInputIsRefusedWithOneLineAndLeavesNothing)
{
    RgbImage sample{40, 40, std::vector<uint8_t>(40 * 40 * 3, 90)};
    const std::string png = (dir_ / "whole.png").string();
    qx::print::WritePng(png, sample.width, sample.height, 3, sample.rgb);
    const auto pngBytes = FileBytes(png);
    const std::string truncated = dir_.File("cut.png", std::string(pngBytes.begin(), pngBytes.begin() + 60));
    const std::string lying = dir_.File("lying.ppm", "P6\n400 300\n255\n" + std::string(1000, '\x40'));
    const std::string binary = dir_.File("program.txt", std::string("\x7F" "ELF\x02\x01\x01\x00\x00\x00", 10));
    const std::string huge = dir_.File("huge.ppm", "P6\n60000 60000\n255\n" + std::string(64, '\x40'));
    const std::string text = dir_.File("fine.txt", "fine\n");
    const std::string missing = (dir_ / "missing.txt").string();
    const std::vector<std::vector<std::string_view>> cases = {
        {truncated},         {lying},     {binary},           {huge},
        {"--media", "Napkin", text},      {"--frobnicate", text},           {"--media", "Premium Inkjet Paper", "--quality", "draft", text},
        {text, missing},
    };
    const auto spool = qx::MachineDirectory("spool") / "jobs";
    const auto spooled = FileNamesIn(spool);
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.front());
        const HostRun run = Print(arguments);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.err.starts_with("qxprint: ")) << run.err;
        EXPECT_TRUE(FileNamesIn(dir_ / "out").empty());
        EXPECT_EQ(FileNamesIn(spool), spooled);
    }
}

// A job that fails after its first page has gone to the driver leaves no file at its port
// and nothing in the spool that looks whole.
TEST_F(PrintRoad, AJobFailingHalfWayLeavesNoFile)
{
    const std::u16string printer = qx::print::EnsurePrinter(qx::print::Model::Qx7);
    const auto record = qx::print::PrepareJobRecord(printer, {});
    ASSERT_TRUE(record);
    const auto spool = qx::MachineDirectory("spool") / "jobs";
    const auto spooled = FileNamesIn(spool);
    const qx::print::LayOut failing = [](const qx::print::PageArea&) {
        qx::print::Document document;
        document.pages.push_back([](qx::host::Job& job) {
            job.FillRect({0, 0, 100, 100}, qx::host::Brush::Solid(qx::host::Rgb(0, 0, 0)));
        });
        document.pages.push_back([](qx::host::Job&) { throw std::runtime_error("the page cannot be drawn"); });
        return document;
    };
    EXPECT_THROW(qx::print::PrintDocument({printer, dir_ / "out" / "job.prn"}, *record, u"fails", failing),
                 std::runtime_error);
    EXPECT_TRUE(FileNamesIn(dir_ / "out").empty());
    EXPECT_EQ(FileNamesIn(spool), spooled);
}

// A port may be a directory (a job file in it) or a device node (the bytes as they are). A job
// file is named only where one stays: a device keeps none, and is named as where the job went.
TEST_F(PrintRoad, PortsNameDirectoriesAndDevices)
{
    const std::string text = dir_.File("note.txt", "port\n");
    std::vector<std::string_view> arguments(std::begin(kSmallPage), std::end(kSmallPage));
    const std::string directory = (dir_ / "out").string();
    const std::pair<std::string_view, std::string> ports[] = {
        {directory, "Printed 1 page on the QX7. Job file: " + directory + "/job"},
        {"/dev/null", "Printed 1 page on the QX7 to /dev/null\n"},
    };
    for (const auto& [port, says] : ports) {
        SCOPED_TRACE(port);
        std::vector<std::string_view> call = arguments;
        call.insert(call.end(), {"--port", port, text});
        const HostRun run = RunHost(call);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.out.starts_with(says)) << run.out;
    }
    EXPECT_EQ(FileNamesIn(dir_ / "out").size(), 1u);
}

// On a terminal each page is announced in place of the one before, on one line that is
// blanked when the pages are done.
TEST_F(PrintRoad, ATerminalSeesOneLineThatEachPageRewrites)
{
    int controller = -1;
    int terminal = -1;
    ASSERT_EQ(::openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
    FILE* progress = ::fdopen(terminal, "w");
    const HostRun run = Print({dir_.File("two.txt", "one\fthree\n")}, progress);
    std::fclose(progress);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string seen = qx::e2e::ReadTerminal(controller, std::chrono::seconds(10));
    ::close(controller);
    EXPECT_EQ(seen, "\rpage 1 of 2\rpage 2 of 2\r           \r");
    EXPECT_EQ(Print({dir_.File("quiet.txt", "quiet\n")}, stderr).status, 0);
}

} // namespace
