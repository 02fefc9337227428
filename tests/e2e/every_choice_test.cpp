// Every paper, layout, media and quality the print host offers, printed the way the host
// prints: the choices read from a command line, the job record prepared by the driver and a
// page drawn by drawing calls. Each job is read back from its bytes and holds the sheets its
// layout promises, each with ink where the page has ink; an oversize page prints as two
// halves on the sheet below it, a booklet's pages each whole on half its sheet, and a grey job
// in neutral ink. The pages are drawings (frames, bars, swatches), cheap to render at any size.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/e2e/e2e_job.h"
#include "tests/e2e/host_run.h"
#include "tests/support/ink_levels.h"
#include "tests/support/pcl_job_decoder.h"
#include "tools/qxprint/job/booklet_sheet.h"
#include "tools/qxprint/job/job_record.h"
#include "tools/qxprint/job/model_choices.h"
#include "tools/qxprint/job/oversize_refusal.h"
#include "tools/qxprint/job/print_job.h"
#include "tools/qxprint/print_options.h"
#include "tools/qxprint/job/printer_setup.h"
#include "tools/qxprint/job/two_sided.h"

namespace {

using qx::print::Model;

// Wide enough for a row across the widest paper at the finest resolution.
constexpr uint32_t kWidestRowDots = 17 * 600;
constexpr uint16_t kWidestRowResolution = 600;
const std::vector<std::string> kOversizePapers = {"A2", "C Size Sheet (17x22 in)"};
// The QX7's command that stops a two-sided job for the stack to be turned (the QX5 has none).
const std::vector<uint8_t> kTurnOver = {0x0A, 0x0C, 0x00, 0x00, 0x01};
// More than either model lists; the cases past a model's list are skipped.
constexpr size_t kMostPapers = 19;
// Under the sanitizers, where a job costs several times as much, samples that still print
// every paper, layout, media and quality at least once: every fourth paper in every layout
// and each oversize paper (the two lie side by side in the QX7's list) in every other one;
// in grey, every other quality of a media type, in turn.
#ifdef QX_SAMPLE_PAPERS
constexpr size_t kPaperSampleStep = 4;
constexpr size_t kOversizeLayoutStep = 2;
constexpr size_t kGreyQualityStep = 2;
#else
constexpr size_t kPaperSampleStep = 1;
constexpr size_t kOversizeLayoutStep = 1;
constexpr size_t kGreyQualityStep = 1;
#endif

struct PrintRun {
    bool printed = false;
    std::string err;
    std::vector<qx::test::DecodedPage> sheets;
    std::vector<std::string> paperSizes; // the values of every page-size command (ESC &l#A)
    std::vector<qx::test::RasterComponent> components; // of the raster's configuration
    std::vector<size_t> rowBytes;                      // per plane row, as the sheets were decoded
};

bool IsPaperSize(const qx::test::PclCommand& command)
{
    return command.group == "&l" && (command.terminator == 'A' || command.terminator == 'a');
}

bool HasInk(const qx::test::DecodedPage& sheet)
{
    for (const qx::test::PlaneImage& plane : sheet.planes)
        for (const std::vector<uint8_t>& row : plane.rows)
            if (qx::test::AnyInked(row.data(), row.size()))
                return true;
    return false;
}

// Bars along the four edges of the printable area and a diagonal across it: ink at every
// edge of the page and through its middle, so each tile, half and cell of a layout has some.
// Each page encloses two white triangles.
qx::print::LayOut FramePages(size_t pages)
{
    return [pages](const qx::print::PageArea& area) {
        qx::print::Document document;
        for (size_t page = 0; page < pages; ++page)
            document.pages.push_back([area](qx::host::Job& job) {
                const auto black = qx::host::Brush::Solid(qx::host::Rgb(0, 0, 0));
                const LONG bar = std::max<LONG>(4, area.width / 60);
                job.FillRect({0, 0, area.width, bar}, black);
                job.FillRect({0, area.height - bar, area.width, area.height}, black);
                job.FillRect({0, 0, bar, area.height}, black);
                job.FillRect({area.width - bar, 0, area.width, area.height}, black);
                job.LineTo({0, 0}, {area.width - 1, area.height - 1}, black);
            });
        return document;
    };
}

const qx::print::LayOut FrameDocument = FramePages(1);

std::string ModelName(Model model)
{
    return model == Model::Qx7 ? "QX7" : "QX5";
}

// Dots at 600 an inch that the rows of a sheet of this paper are read up to: twice its longer
// side (the rows of a plane may run past the sheet's width at the resolution the raster's
// configuration gives it), up to the widest row of all. A small sheet is read cheaply.
uint32_t RowDotsOf(const qx::print::PaperChoice& paper)
{
    constexpr uint32_t kTenthsOfMillimetrePerInch = 254;
    const auto longer = static_cast<uint32_t>(std::max(paper.size.x, paper.size.y));
    return std::min(kWidestRowDots, 2 * (longer * kWidestRowResolution + kTenthsOfMillimetrePerInch - 1) /
                                        kTenthsOfMillimetrePerInch);
}

class EveryChoice : public testing::Test {
protected:
    static void SetUpTestSuite() { modules_ = std::make_unique<qx::print::DriverModules>(); }
    static void TearDownTestSuite() { modules_.reset(); }

    static std::optional<qx::print::ModelChoices> Choices(Model model)
    {
        return qx::print::LoadModelChoices(qx::print::EnsurePrinter(model));
    }

    // The job's bytes for the document printed with the host's options, as the host prints it;
    // nothing, and why in `err`, when the host refuses the options or the job fails.
    std::optional<std::vector<uint8_t>> PrintBytes(const std::vector<std::string>& arguments,
                                                   const qx::print::LayOut& document, std::string& err)
    {
        const std::vector<std::string_view> views(arguments.begin(), arguments.end());
        const qx::print::HostOptions options = qx::print::ParseArguments(views);
        const std::u16string printer = qx::print::EnsurePrinter(options.job.model);
        const auto choices = qx::print::LoadModelChoices(printer);
        if (!choices) {
            err = "no printer";
            return std::nullopt;
        }
        const auto record = qx::print::PrepareJobRecord(
            printer, qx::print::OnBookletSheet(printer, qx::print::RecordChoicesFor(options.job, *choices)));
        if (!record) {
            err = "the driver refused the job's settings";
            return std::nullopt;
        }
        std::optional<std::string> refusal = qx::print::TwoSidedRefusal(*record, *choices, ModelName(options.job.model));
        if (!refusal)
            refusal = qx::print::OversizeRefusal(options.job, *record, *choices);
        if (refusal) {
            err = *refusal;
            return std::nullopt;
        }
        const std::filesystem::path job = dir_ / "job.prn";
        std::filesystem::remove(job);
        try {
            qx::print::PrintDocument({printer, job}, *record, u"frame", document);
        } catch (const qx::print::JobError& error) {
            err = error.what();
            return std::nullopt;
        }
        return qx::e2e::FileBytes(job);
    }

    // The document printed with the host's options (model, paper, media, quality, layout), its
    // rows read up to `rowDots` at 600 dots an inch.
    PrintRun Print(const std::vector<std::string>& arguments, const qx::print::LayOut& document = FrameDocument,
                   uint32_t rowDots = kWidestRowDots)
    {
        PrintRun run;
        const auto bytes = PrintBytes(arguments, document, run.err);
        if (!bytes)
            return run;
        run.printed = true;
        run.components = qx::test::RasterComponents(*bytes);
        run.rowBytes = qx::test::PlaneRowBytes(run.components, rowDots, kWidestRowResolution);
        if (run.rowBytes.empty())
            return run;
        qx::test::DecodedJob decoded = qx::test::DecodeJob(*bytes, run.rowBytes);
        run.sheets = std::move(decoded.pages);
        for (const qx::test::PclCommand& command : decoded.commands)
            if (IsPaperSize(command))
                run.paperSizes.push_back(command.value);
        return run;
    }

    // The paper-size command of a plain job on the paper, which every sheet of a job printed
    // on it must carry.
    std::string PaperCommand(Model model, const std::string& paper)
    {
        const PrintRun plain = Print({"--model", ModelName(model), "--paper", paper, "--quality", "draft"});
        EXPECT_TRUE(plain.printed) << plain.err;
        return plain.paperSizes.empty() ? std::string() : plain.paperSizes.front();
    }

    const qx::e2e::HostDirectory dir_{"every-choice"};
    static inline std::unique_ptr<qx::print::DriverModules> modules_;
};

struct Layout {
    const char* name;
    std::vector<std::string> arguments;
    size_t sheets;         // of a one-page document
    size_t oversizeSheets; // the same on A2 or C size; 0: refused there
};

const Layout kLayouts[] = {
    {"one page", {}, 1, 2},
    {"2-up", {"--pages-per-sheet", "2"}, 1, 1},
    {"4-up", {"--pages-per-sheet", "4"}, 1, 1},
    {"poster 2", {"--poster", "2"}, 4, 4},
    {"booklet", {"--booklet"}, 1, 0},
    {"scale 25", {"--scale", "25"}, 1, 0},
    {"scale 100", {"--scale", "100"}, 1, 2},
    {"scale 400", {"--scale", "400"}, 1, 0},
};

class EveryPaperAndLayout : public EveryChoice, public testing::WithParamInterface<std::tuple<Model, size_t>> {};

TEST_P(EveryPaperAndLayout, EachJobHoldsTheSheetsItsLayoutPromisesWithInk)
{
    const auto [model, paperIndex] = GetParam();
    const auto choices = Choices(model);
    ASSERT_TRUE(choices);
    if (paperIndex >= choices->papers.size())
        GTEST_SKIP() << ModelName(model) << " lists " << choices->papers.size() << " papers";
    const std::string paper = choices->papers[paperIndex].name;
    // A booklet prints on a larger sheet than its pages.
    const auto bookletSheet = qx::print::BookletSheet(qx::print::EnsurePrinter(model), choices->papers[paperIndex].code);
    const qx::print::PaperChoice* bookletPaper = bookletSheet ? choices->PaperByCode(*bookletSheet) : nullptr;
    ASSERT_NE(bookletPaper, nullptr);
    const uint32_t rowDots = std::max(RowDotsOf(choices->papers[paperIndex]), RowDotsOf(*bookletPaper));
    const bool oversize = std::ranges::find(kOversizePapers, paper) != kOversizePapers.end();
    if (!oversize && paperIndex % kPaperSampleStep != 0)
        GTEST_SKIP() << "a sample of the papers in this build";
    for (size_t l = 0; l < std::size(kLayouts); ++l) {
        if (oversize && (paperIndex + l) % kOversizeLayoutStep != 0)
            continue;
        const Layout& layout = kLayouts[l];
        SCOPED_TRACE(ModelName(model) + ", " + paper + ", " + layout.name);
        std::vector<std::string> arguments = {"--model", ModelName(model), "--paper", paper, "--media", "Plain Paper",
                                              "--quality", "normal"};
        arguments.insert(arguments.end(), layout.arguments.begin(), layout.arguments.end());
        const PrintRun run = Print(arguments, FrameDocument, rowDots);
        const size_t promised = oversize ? layout.oversizeSheets : layout.sheets;
        if (promised == 0) {
            EXPECT_FALSE(run.printed);
            EXPECT_EQ(run.err.find(layout.arguments.front() + " cannot go with " + paper + " pages"), 0u) << run.err;
            continue;
        }
        ASSERT_TRUE(run.printed) << run.err;
        // A booklet of one page may add a blank side; every other sheet carries a part of
        // the frame.
        ASSERT_GE(run.sheets.size(), promised);
        if (std::string(layout.name) != "booklet") {
            EXPECT_EQ(run.sheets.size(), promised);
        }
        const auto inked = std::ranges::count_if(run.sheets, HasInk);
        EXPECT_GE(static_cast<size_t>(inked), promised);
    }
}

INSTANTIATE_TEST_SUITE_P(BothModels, EveryPaperAndLayout,
                         testing::Combine(testing::Values(Model::Qx7, Model::Qx5),
                                          testing::Range(size_t{0}, kMostPapers)),
                         [](const auto& info) {
                             return ModelName(std::get<0>(info.param)) + "_paper_" +
                                    std::to_string(std::get<1>(info.param));
                         });

// An A2 or 17 x 22 inch page prints in two halves, each on the sheet an A3 or Tabloid job
// prints on, each half with its part of the frame.
TEST_F(EveryChoice, AnOversizePagePrintsAsTwoHalvesOnTheSheetBelowIt)
{
    for (const auto& [oversize, sheet] : {std::pair{"A2", "A3"}, std::pair{"C Size Sheet (17x22 in)", "Tabloid"}})
        for (const char* orientation : {"portrait", "landscape"}) {
            SCOPED_TRACE(std::string(oversize) + " " + orientation);
            const PrintRun halves = Print({"--paper", oversize, "--orientation", orientation});
            const PrintRun plain = Print({"--paper", sheet, "--orientation", orientation});
            ASSERT_TRUE(halves.printed) << halves.err;
            ASSERT_TRUE(plain.printed) << plain.err;
            ASSERT_EQ(halves.sheets.size(), 2u);
            EXPECT_TRUE(HasInk(halves.sheets[0]));
            EXPECT_TRUE(HasInk(halves.sheets[1]));
            ASSERT_FALSE(plain.paperSizes.empty());
            EXPECT_FALSE(halves.paperSizes.empty());
            for (const std::string& size : halves.paperSizes)
                EXPECT_EQ(size, plain.paperSizes.front());
        }
}

// How many dots are inked in each raster row, and in each column of dots.
struct InkCounts {
    std::vector<size_t> perRow;
    std::vector<size_t> perDot;
};

InkCounts InkCountsOf(const qx::test::DecodedPage& sheet)
{
    InkCounts counts;
    counts.perRow.assign(sheet.rowCount, 0);
    // Rows are walked through pointers, and a row of paper passed over at once: the
    // sanitizers' build keeps every vector index a call.
    std::vector<uint8_t> inked;
    for (size_t r = 0; r < sheet.rowCount; ++r) {
        size_t width = 0;
        bool any = false;
        for (const qx::test::PlaneImage& plane : sheet.planes)
            if (r < plane.rows.size()) {
                const std::vector<uint8_t>& row = plane.rows[r];
                width = std::max(width, row.size());
                any = any || qx::test::AnyInked(row.data(), row.size());
            }
        counts.perDot.resize(std::max(counts.perDot.size(), width * 8), 0);
        if (!any)
            continue;
        inked.assign(width, 0);
        uint8_t* into = inked.data();
        for (const qx::test::PlaneImage& plane : sheet.planes) {
            if (r >= plane.rows.size())
                continue;
            const uint8_t* from = plane.rows[r].data();
            const size_t size = plane.rows[r].size();
            for (size_t byte = 0; byte < size; ++byte)
                into[byte] |= from[byte];
        }
        size_t* perDot = counts.perDot.data();
        size_t rowDots = 0;
        for (size_t byte = 0; byte < width; ++byte) {
            const uint8_t b = into[byte];
            if (b == 0)
                continue;
            rowDots += static_cast<size_t>(std::popcount(b));
            for (size_t bit = 0; bit < 8; ++bit)
                perDot[byte * 8 + bit] += (b >> (7 - bit)) & 1;
        }
        counts.perRow[r] = rowDots;
    }
    return counts;
}

// From the first inked place to the last.
size_t Span(const std::vector<size_t>& ink)
{
    const auto inked = [](size_t n) { return n != 0; };
    const auto first = std::ranges::find_if(ink, inked);
    if (first == ink.end())
        return 0;
    const auto last = std::find_if(ink.rbegin(), ink.rend(), inked);
    return static_cast<size_t>(std::distance(first, last.base()));
}

// Stretches of ink apart by more than a few places.
size_t Runs(const std::vector<size_t>& ink)
{
    constexpr size_t kJoinedGap = 8;
    size_t runs = 0;
    size_t blank = kJoinedGap + 1;
    for (const size_t n : ink) {
        if (n != 0 && blank > kJoinedGap)
            ++runs;
        blank = n != 0 ? 0 : blank + 1;
    }
    return runs;
}

// The extent of a sheet's ink along its rows and along its columns, in dots.
std::pair<size_t, size_t> InkExtent(const qx::test::DecodedPage& sheet)
{
    const InkCounts counts = InkCountsOf(sheet);
    return {static_cast<size_t>(std::ranges::count_if(counts.perRow, [](size_t n) { return n != 0; })),
            Span(counts.perDot)};
}

// A bar along the long side of an oversize page crosses the cut between its halves: the
// lengths it prints on the two sheets add up to its length on the page, within a row, so
// the halves neither leave a gap nor print a stretch twice.
TEST_F(EveryChoice, TheHalvesOfAnOversizePageMeetWithinARow)
{
    for (const char* oversize : {"A2", "C Size Sheet (17x22 in)"})
        for (const char* orientation : {"portrait", "landscape"}) {
            SCOPED_TRACE(std::string(oversize) + " " + orientation);
            LONG barLength = 0;
            const auto bar = [&barLength](const qx::print::PageArea& area) {
                qx::print::Document document;
                const bool tall = area.height >= area.width;
                barLength = tall ? area.height : area.width;
                document.pages.push_back([area, tall](qx::host::Job& job) {
                    const auto black = qx::host::Brush::Solid(qx::host::Rgb(0, 0, 0));
                    const RECTL across = tall ? RECTL{area.width / 3, 0, area.width / 3 + 8, area.height}
                                              : RECTL{0, area.height / 3, area.width, area.height / 3 + 8};
                    job.FillRect(across, black);
                });
                return document;
            };
            const PrintRun halves = Print({"--paper", oversize, "--orientation", orientation}, bar);
            ASSERT_TRUE(halves.printed) << halves.err;
            ASSERT_EQ(halves.sheets.size(), 2u);
            size_t printed = 0;
            for (const qx::test::DecodedPage& sheet : halves.sheets) {
                const auto [rows, dots] = InkExtent(sheet);
                printed += std::max(rows, dots);
            }
            EXPECT_NEAR(static_cast<double>(printed), static_cast<double>(barLength), 1.0);
        }
}

// Each page of a document on an oversize paper prints as its own two halves. Page p draws p
// bars along its long side, across the cut: sheets 2p - 1 and 2p each show p bars side by
// side, so a half that is missing, repeated or taken from another page shows.
TEST_F(EveryChoice, EachPageOfAnOversizeDocumentPrintsItsOwnHalves)
{
    constexpr size_t kPages = 3;
    const auto bars = [](const qx::print::PageArea& area) {
        qx::print::Document document;
        for (size_t page = 1; page <= kPages; ++page)
            document.pages.push_back([area, page](qx::host::Job& job) {
                const auto black = qx::host::Brush::Solid(qx::host::Rgb(0, 0, 0));
                const bool tall = area.height >= area.width;
                const LONG across = tall ? area.width : area.height;
                for (size_t bar = 1; bar <= page; ++bar) {
                    const auto at = static_cast<LONG>(across * static_cast<LONG>(bar) / (kPages + 1));
                    job.FillRect(tall ? RECTL{at, 0, at + 8, area.height} : RECTL{0, at, area.width, at + 8}, black);
                }
            });
        return document;
    };
    for (const std::string& oversize : kOversizePapers) {
        SCOPED_TRACE(oversize);
        const PrintRun run = Print({"--paper", oversize}, bars);
        ASSERT_TRUE(run.printed) << run.err;
        ASSERT_EQ(run.sheets.size(), 2 * kPages);
        for (size_t sheet = 0; sheet < run.sheets.size(); ++sheet) {
            SCOPED_TRACE("sheet " + std::to_string(sheet + 1));
            const InkCounts counts = InkCountsOf(run.sheets[sheet]);
            // The list form: the pair form would hold references to the two temporaries.
            const auto [fewer, more] = std::minmax({Runs(counts.perRow), Runs(counts.perDot)});
            EXPECT_EQ(fewer, 1u);
            EXPECT_EQ(more, sheet / 2 + 1);
        }
    }
}

// White areas a sheet's ink encloses, read at a quarter of the dots each way (a block with
// any ink is inked): a frame printed whole closes its own, one cut at the sheet's edge none.
size_t EnclosedWhiteAreas(const qx::test::DecodedPage& sheet)
{
    constexpr size_t kBlock = 4;
    size_t rowBytes = 0;
    for (const qx::test::PlaneImage& plane : sheet.planes)
        for (const std::vector<uint8_t>& row : plane.rows)
            rowBytes = std::max(rowBytes, row.size());
    const size_t width = (rowBytes * 8 + kBlock - 1) / kBlock + 2; // a white border all round
    const size_t height = (sheet.rowCount + kBlock - 1) / kBlock + 2;
    // Walked through pointers: the sanitizers' build keeps every vector index a call.
    std::vector<uint8_t> blocks(width * height, 0);
    uint8_t* const ink = blocks.data();
    const size_t size = blocks.size();
    for (const qx::test::PlaneImage& plane : sheet.planes)
        for (size_t r = 0; r < plane.rows.size() && r < sheet.rowCount; ++r) {
            const uint8_t* bytes = plane.rows[r].data();
            const size_t count = plane.rows[r].size();
            if (!qx::test::AnyInked(bytes, count))
                continue;
            uint8_t* blockRow = ink + (r / kBlock + 1) * width + 1;
            for (size_t byte = 0; byte < count; ++byte) {
                const uint8_t b = bytes[byte];
                if (b == 0)
                    continue;
                for (size_t bit = 0; bit < 8; ++bit)
                    if ((b >> (7 - bit)) & 1)
                        blockRow[(byte * 8 + bit) / kBlock] = 1;
            }
        }
    // A block is marked as it is put on the stack, so the stack never holds more than every block.
    std::vector<size_t> stack(size);
    size_t* const todo = stack.data();
    const auto fill = [&](size_t start) {
        size_t pending = 0;
        todo[pending++] = start;
        ink[start] = 2;
        while (pending > 0) {
            const size_t at = todo[--pending];
            const size_t next[] = {at - 1, at + 1, at - width, at + width};
            for (size_t n = 0; n < 4; ++n)
                if (next[n] < size && ink[next[n]] == 0) {
                    ink[next[n]] = 2;
                    todo[pending++] = next[n];
                }
        }
    };
    fill(0);
    size_t enclosed = 0;
    for (size_t at = 0; at < size; ++at)
        if (ink[at] == 0) {
            fill(at);
            ++enclosed;
        }
    return enclosed;
}

// Pages per sheet on an oversize paper print on the sheet below it, the one its halves print
// on: the oversize sheet is wider than the printer's raster, and every frame of every cell
// prints whole on it.
TEST_F(EveryChoice, PagesPerSheetOnAnOversizePaperPrintWholeOnTheSheetBelowIt)
{
    for (const auto& [oversize, sheet] : {std::pair{"A2", "A3"}, std::pair{"C Size Sheet (17x22 in)", "Tabloid"}})
        for (const size_t cells : {size_t{2}, size_t{4}}) {
            SCOPED_TRACE(std::string(oversize) + ", " + std::to_string(cells) + " per sheet");
            const PrintRun run =
                Print({"--paper", oversize, "--pages-per-sheet", std::to_string(cells)}, FramePages(cells));
            const PrintRun plain = Print({"--paper", sheet});
            ASSERT_TRUE(run.printed) << run.err;
            ASSERT_TRUE(plain.printed) << plain.err;
            ASSERT_EQ(run.sheets.size(), 1u);
            EXPECT_EQ(EnclosedWhiteAreas(run.sheets[0]), 2 * cells);
            ASSERT_FALSE(plain.paperSizes.empty());
            EXPECT_EQ(run.paperSizes, std::vector<std::string>(run.paperSizes.size(), plain.paperSizes.front()));
            EXPECT_FALSE(run.paperSizes.empty());
        }
}

// A booklet of four framed pages on every paper of both models prints on one sheet, both
// sides each holding two pages, every frame whole (all four sides printed, so it encloses its
// two triangles), on the sheet the host names: the pages are laid out on half of that sheet,
// whichever their own paper. An oversize paper takes no booklet.
class EveryBooklet : public EveryChoice, public testing::WithParamInterface<std::tuple<Model, size_t>> {};

TEST_P(EveryBooklet, PrintsEachPageWholeOnHalfItsSheet)
{
    const auto [model, paperIndex] = GetParam();
    const auto choices = Choices(model);
    ASSERT_TRUE(choices);
    if (paperIndex >= choices->papers.size())
        GTEST_SKIP() << ModelName(model) << " lists " << choices->papers.size() << " papers";
    const qx::print::PaperChoice& paper = choices->papers[paperIndex];
    if (std::ranges::find(kOversizePapers, paper.name) != kOversizePapers.end())
        GTEST_SKIP() << "an oversize paper takes no booklet";
    if (paperIndex % kPaperSampleStep != 0)
        GTEST_SKIP() << "a sample of the papers in this build";
    const auto sheetCode = qx::print::BookletSheet(qx::print::EnsurePrinter(model), paper.code);
    const qx::print::PaperChoice* sheet = sheetCode ? choices->PaperByCode(*sheetCode) : nullptr;
    ASSERT_NE(sheet, nullptr);
    SCOPED_TRACE(ModelName(model) + ", " + paper.name + " on " + sheet->name);
    const PrintRun run = Print({"--model", ModelName(model), "--paper", paper.name, "--quality", "draft", "--booklet"},
                               FramePages(4), RowDotsOf(*sheet));
    ASSERT_TRUE(run.printed) << run.err;
    ASSERT_EQ(run.sheets.size(), 2u);
    for (size_t side = 0; side < run.sheets.size(); ++side)
        EXPECT_EQ(EnclosedWhiteAreas(run.sheets[side]), 4u) << "side " << side + 1;
    const std::string sheetCommand = PaperCommand(model, sheet->name);
    ASSERT_FALSE(sheetCommand.empty());
    EXPECT_EQ(run.paperSizes, std::vector<std::string>(run.paperSizes.size(), sheetCommand));
}

INSTANTIATE_TEST_SUITE_P(BothModels, EveryBooklet,
                         testing::Combine(testing::Values(Model::Qx7, Model::Qx5),
                                          testing::Range(size_t{0}, kMostPapers)),
                         [](const auto& info) {
                             return ModelName(std::get<0>(info.param)) + "_paper_" +
                                    std::to_string(std::get<1>(info.param));
                         });

// Lines across an oversize page, one at each of the sixteen places along its long side next
// to the cut between its halves, each of its own length: each must print once, on one of the
// two sheets, so that the halves neither lose a place at the cut nor print one twice.
TEST_F(EveryChoice, EachPlaceAtTheCutBetweenTheHalvesPrintsOnce)
{
    constexpr LONG kPlaces = 16;
    constexpr LONG kLengthStep = 8;
    const auto lengthAt = [](LONG place) { return (place + 16) * kLengthStep; };
    for (const char* oversize : {"A2", "C Size Sheet (17x22 in)"})
        for (const char* orientation : {"portrait", "landscape"}) {
            SCOPED_TRACE(std::string(oversize) + " " + orientation);
            const auto ticks = [&](const qx::print::PageArea& area) {
                qx::print::Document document;
                document.pages.push_back([area, lengthAt](qx::host::Job& job) {
                    const auto black = qx::host::Brush::Solid(qx::host::Rgb(0, 0, 0));
                    const bool tall = area.height >= area.width;
                    const LONG cut = (tall ? area.height : area.width) / 2;
                    for (LONG place = 0; place < kPlaces; ++place) {
                        const LONG at = cut - kPlaces / 2 + place;
                        const LONG length = lengthAt(place);
                        job.FillRect(tall ? RECTL{0, at, length, at + 1} : RECTL{at, 0, at + 1, length}, black);
                    }
                });
                return document;
            };
            const PrintRun halves = Print({"--paper", oversize, "--orientation", orientation}, ticks);
            ASSERT_TRUE(halves.printed) << halves.err;
            ASSERT_EQ(halves.sheets.size(), 2u);
            std::vector<size_t> printed;
            for (const qx::test::DecodedPage& sheet : halves.sheets) {
                // The lines lie across the long side: along it, few places hold ink.
                const InkCounts counts = InkCountsOf(sheet);
                const auto places = [](const std::vector<size_t>& ink) {
                    return std::ranges::count_if(ink, [](size_t n) { return n != 0; });
                };
                const bool alongDots = places(counts.perDot) < places(counts.perRow);
                for (const size_t n : alongDots ? counts.perDot : counts.perRow)
                    if (n != 0)
                        printed.push_back(n);
            }
            std::ranges::sort(printed);
            std::vector<size_t> drawn;
            for (LONG place = 0; place < kPlaces; ++place)
                drawn.push_back(static_cast<size_t>(lengthAt(place)));
            EXPECT_EQ(printed, drawn);
        }
}

class EveryMedia : public EveryChoice, public testing::WithParamInterface<Model> {
protected:
    // The host's arguments for each media type at each quality it offers on `paper` (the
    // first of `papers` the model lists), with `more`, each under a trace of its choices and
    // given with the dots the paper's rows are read up to; with a `step` of n, of the
    // qualities a media type offers every n-th, in turn.
    template <class Check>
    void ForEachMediaAndQuality(const std::vector<std::string>& papers, const std::vector<std::string>& more,
                                const Check& check, size_t step = 1)
    {
        const std::string modelName = ModelName(GetParam());
        const auto choices = Choices(GetParam());
        ASSERT_TRUE(choices);
        const auto listed = [&](const std::string& p) { return choices->Paper(p) != nullptr; };
        const auto paper = std::ranges::find_if(papers, listed);
        ASSERT_NE(paper, papers.end());
        size_t offered = 0;
        for (const auto& media : choices->media)
            for (size_t quality = 0; quality < qx::print::kQualityNames.size(); ++quality) {
                if (!media.qualities[quality] || offered++ % step != 0)
                    continue;
                SCOPED_TRACE(modelName + ", " + media.name + ", " + qx::print::kQualityNames[quality]);
                std::vector<std::string> arguments = {"--model", modelName, "--paper", *paper, "--media", media.name,
                                                      "--quality", qx::print::kQualityNames[quality]};
                arguments.insert(arguments.end(), more.begin(), more.end());
                check(arguments, RowDotsOf(*choices->Paper(*paper)));
            }
    }
};

// Every media type at every quality it offers prints a page with ink, on Letter (A4 on a
// model without Letter).
TEST_P(EveryMedia, AtEveryQualityPrints)
{
    ForEachMediaAndQuality({"Letter", "A4"}, {}, [this](const std::vector<std::string>& arguments, uint32_t rowDots) {
        const PrintRun run = Print(arguments, FrameDocument, rowDots);
        ASSERT_TRUE(run.printed) << run.err;
        ASSERT_EQ(run.sheets.size(), 1u);
        EXPECT_TRUE(HasInk(run.sheets[0]));
    });
}

// Rectangles of many colours, enough that the page is not drawn in black alone: a grey job
// halftones it in shades of black.
qx::print::Document ColourSwatches(const qx::print::PageArea& area)
{
    qx::print::Document document;
    document.pages.push_back([area](qx::host::Job& job) {
        constexpr LONG kSwatches = 96;
        const LONG width = std::max<LONG>(1, area.width / kSwatches);
        for (LONG i = 0; i < kSwatches; ++i) {
            const auto level = static_cast<BYTE>(i * 255 / kSwatches);
            const auto colour = qx::host::Brush::Solid(qx::host::Rgb(level, static_cast<BYTE>(255 - level), 160));
            job.FillRect({i * width, 0, (i + 1) * width, area.height / 2}, colour);
        }
    });
    return document;
}

// Grey ink: colour inks laid in equal measure (the grey of a print mode with colour planes is
// the ink of a neutral colour), within a few percent; `amount` is the sheet's ink, K C M Y.
bool NeutralInk(const std::array<double, 4>& amount)
{
    constexpr double kTolerance = 0.08;
    const double mean = (amount[1] + amount[2] + amount[3]) / 3;
    return std::all_of(amount.begin() + 1, amount.end(), [mean](double c) { return std::abs(c - mean) <= kTolerance * mean; });
}

bool NeutralSheet(const qx::test::InkLevels& levels)
{
    return NeutralInk(qx::test::InkOf(levels).amount);
}

bool PrintsNeutral(const PrintRun& run)
{
    return run.components.size() <= 1 || std::ranges::all_of(run.sheets, [&run](const qx::test::DecodedPage& sheet) {
               return NeutralSheet(qx::test::InkLevels(sheet, run.rowBytes));
           });
}

// Every media type at every quality it offers prints a coloured page in grey, in neutral ink,
// on a small card: the grey of every media and quality, not the size of the page, is tested.
TEST_P(EveryMedia, InGreyAtEveryQualityPrintsNeutral)
{
    ForEachMediaAndQuality({"Index Card 4x6 in"}, {"--grey"}, [this](const std::vector<std::string>& arguments, uint32_t rowDots) {
        const PrintRun run = Print(arguments, ColourSwatches, rowDots);
        ASSERT_TRUE(run.printed) << run.err;
        ASSERT_EQ(run.sheets.size(), 1u);
        EXPECT_TRUE(HasInk(run.sheets[0]));
        EXPECT_TRUE(PrintsNeutral(run));
    }, kGreyQualityStep);
}

INSTANTIATE_TEST_SUITE_P(BothModels, EveryMedia, testing::Values(Model::Qx7, Model::Qx5),
                         [](const auto& info) { return ModelName(info.param); });

// Every pair of the host's choices, on both models: each layout and scale with each watermark,
// two-sided choice, number of copies, ink and orientation, and each media type and quality
// with each layout. A covering table prints every pair in some job, each job many pairs at
// once, on a small card. Beside them, every media type at every quality in grey, its inks
// checked page by page, and each oversize paper with every layout it takes. Two-sided printing
// is refused, in words and before anything prints, with a poster, a booklet, an A2 or C size
// page and on any media type but Plain Paper and Photo Paper, and an A2 or C size page refuses
// a booklet, a scale but 100 and a watermark: those pairs have jobs of their own, each
// expecting the refusal.
enum Factor : size_t { kLayout, kMedia, kQuality, kWatermark, kTwoSided, kCopies, kInk, kOrientation, kFactors };

struct Choice {
    std::string name;
    std::vector<std::string> arguments;
};

enum class Kind { Page, Cells, Poster, Booklet };

struct PairLayout {
    Choice choice;
    Kind kind;
    size_t posterSize = 0;
    bool oversize = true; // false: refused on A2 and C size, whose halves would drop it
};

const PairLayout kPairLayouts[] = {
    {{"one page", {}}, Kind::Page},
    {{"2-up", {"--pages-per-sheet", "2"}}, Kind::Cells},
    {{"4-up", {"--pages-per-sheet", "4"}}, Kind::Cells},
    {{"6-up", {"--pages-per-sheet", "6"}}, Kind::Cells},
    {{"8-up", {"--pages-per-sheet", "8"}}, Kind::Cells},
    {{"9-up", {"--pages-per-sheet", "9"}}, Kind::Cells},
    {{"16-up", {"--pages-per-sheet", "16"}}, Kind::Cells},
    {{"poster 2", {"--poster", "2"}}, Kind::Poster, 2},
    {{"poster 3", {"--poster", "3"}}, Kind::Poster, 3},
    {{"poster 4", {"--poster", "4"}}, Kind::Poster, 4},
    {{"poster 5", {"--poster", "5"}}, Kind::Poster, 5},
    {{"booklet", {"--booklet"}}, Kind::Booklet, 0, false},
    {{"scale 25", {"--scale", "25"}}, Kind::Page, 0, false},
    {{"scale 100", {"--scale", "100"}}, Kind::Page},
    {{"scale 400", {"--scale", "400"}}, Kind::Page, 0, false},
};
enum WatermarkChoice : size_t { kNoWatermark, kEveryPage, kFirstPage };
const Choice kWatermarks[] = {{"no watermark", {}},
                              {"watermark", {"--watermark", "AB"}},
                              {"watermark on the first page", {"--watermark", "AB", "--watermark-first-page"}}};
const Choice kTwoSidedChoices[] = {
    {"one-sided", {}}, {"long-edge", {"--duplex", "long-edge"}}, {"short-edge", {"--duplex", "short-edge"}}};
const Choice kCopyChoices[] = {
    {"one copy", {}}, {"2 collated", {"--copies", "2", "--collate"}}, {"2 uncollated", {"--copies", "2", "--no-collate"}}};
const Choice kInks[] = {{"colour", {}}, {"grey", {"--grey"}}};
const Choice kOrientations[] = {{"portrait", {}}, {"landscape", {"--orientation", "landscape"}}};
// The smallest card of each model.
const std::vector<std::string> kPairPapers = {"Index Card 3x5 in", "A6 Card"};
const std::vector<std::string> kTwoSidedMedia = {"Plain Paper", "Photo Paper"};
// The sheet each oversize paper's layouts print on.
const std::vector<std::string> kSheetsBelow = {"A3", "Tabloid"};

// The grey print modes: a page of many colours prints in black alone on these media at draft
// quality and on Plain Paper at normal, in all four inks elsewhere; a page of black lines
// prints in black alone on every media but Transparency Film, which lays no black at all.
const std::vector<std::string> kGreyPhotoBlackAtDraft = {"Plain Paper", "Iron-On T-Shirt Transfer", "Greeting Card Paper"};
constexpr size_t kNormal = 1;
constexpr size_t kDraft = 2;

bool GreyPhotoInBlackAlone(const std::string& media, size_t quality)
{
    return (quality == kDraft && std::ranges::find(kGreyPhotoBlackAtDraft, media) != kGreyPhotoBlackAtDraft.end()) ||
        (quality == kNormal && media == "Plain Paper");
}

bool LaysNoBlack(const std::string& media)
{
    return media == "Transparency Film";
}

// Under the sanitizers every eighth job of the table, a different eighth on each model, but
// for the dearest (large or watermarked posters, the finest qualities in copies, the oversize
// papers): those paths run under the sanitizers in the poster, quality and paper tests of
// their own. No watermarked poster is cheap enough for that sample, so each model's cheapest
// poster watermarked on every page is taken besides.
#ifdef QX_SAMPLE_PAPERS
constexpr size_t kPairJobStep = 8;
constexpr double kSampledMostCost = 8;
#else
constexpr size_t kPairJobStep = 1;
constexpr double kSampledMostCost = 1e9;
#endif

// A job's value of each factor, by its index in the factor's list.
using PairJob = std::array<size_t, kFactors>;
constexpr size_t kUnset = SIZE_MAX;

// What a job of the table shows: the pairs of its values; in grey, the inks each print mode
// lays on a page of colours and a page of black lines; on an oversize paper, its layout on the
// sheet below it.
enum class Shows { Pairs, GreyInks, Oversize };

struct TableJob {
    PairJob values;
    Shows shows = Shows::Pairs;
    size_t oversize = 0; // the paper, by its index in kOversizePapers, of a job that shows it
};

class PairTable {
public:
    static constexpr double kAffordable = 100;

    explicit PairTable(const qx::print::ModelChoices& model) : model_(model)
    {
        const auto listed = std::ranges::find_if(kPairPapers, [&model](const std::string& p) { return model.Paper(p); });
        paper_ = listed != kPairPapers.end() ? *listed : kPairPapers.back();
    }

    const std::string& Paper() const { return paper_; }

    size_t Values(size_t factor) const
    {
        switch (factor) {
        case kLayout: return std::size(kPairLayouts);
        case kMedia: return model_.media.size();
        case kQuality: return qx::print::kQualityNames.size();
        case kWatermark: return std::size(kWatermarks);
        case kTwoSided: return std::size(kTwoSidedChoices);
        case kCopies: return std::size(kCopyChoices);
        case kInk: return std::size(kInks);
        default: return std::size(kOrientations);
        }
    }

    bool TakesTwoSided(size_t media) const
    {
        return std::ranges::find(kTwoSidedMedia, model_.media[media].name) != kTwoSidedMedia.end();
    }

    // Whether the host prints a job with both values: a quality its media type offers, and
    // two-sided only on the media and layouts that take it.
    bool Prints(size_t f, size_t v, size_t g, size_t w) const
    {
        if (f > g)
            return Prints(g, w, f, v);
        if (f == kMedia && g == kQuality)
            return model_.media[v].qualities[w];
        if (f == kLayout && g == kTwoSided)
            return w == 0 || (kPairLayouts[v].kind != Kind::Poster && kPairLayouts[v].kind != Kind::Booklet);
        if (f == kMedia && g == kTwoSided)
            return w == 0 || TakesTwoSided(v);
        return true;
    }

    // A job's cost, as a factor on a plain one-page job at draft: a poster's sheets and the
    // watermark across them, a second copy, and the resolution of the better qualities, finest
    // on the media without draft.
    double Cost(const PairJob& job) const
    {
        double cost = 1;
        if (job[kLayout] != kUnset) {
            const size_t side = std::max<size_t>(kPairLayouts[job[kLayout]].posterSize, 1);
            cost *= static_cast<double>(side * side);
            // A watermark spans the whole poster: every sheet draws its characters at the
            // poster's scale, each of them side * side times the area it takes on a page.
            if (job[kWatermark] != kUnset && job[kWatermark] != kNoWatermark)
                cost *= static_cast<double>(side * side);
        }
        if (job[kCopies] != kUnset && job[kCopies] != 0)
            cost *= 2;
        if (job[kQuality] == 1)
            cost *= 2;
        const bool coated = job[kMedia] == kUnset || !model_.media[job[kMedia]].qualities[2];
        if (job[kQuality] == 0)
            cost *= coated ? 8 : 3;
        return cost;
    }

    // Jobs that between them print every pair of values the host prints, chosen greedily: each
    // starts from a pair no job has printed yet and takes, factor by factor, the value that
    // prints the most pairs not yet printed for the job's cost, the cheapest among equals, and
    // costs no more than a 5 x 5 poster at normal quality in two copies where it can: a poster,
    // a watermark across it, a fine quality or copies go with cheap companions.
    std::vector<PairJob> Covering() const
    {
        using Pair = std::array<size_t, 4>;
        std::set<Pair> open;
        for (size_t f = 0; f < kFactors; ++f)
            for (size_t g = f + 1; g < kFactors; ++g)
                for (size_t v = 0; v < Values(f); ++v)
                    for (size_t w = 0; w < Values(g); ++w)
                        if (Prints(f, v, g, w))
                            open.insert({f, v, g, w});
        const auto key = [](size_t f, size_t v, size_t g, size_t w) {
            return f < g ? Pair{f, v, g, w} : Pair{g, w, f, v};
        };
        std::vector<PairJob> jobs;
        while (!open.empty()) {
            PairJob job;
            job.fill(kUnset);
            const auto [f0, v0, g0, w0] = *open.begin();
            job[f0] = v0;
            job[g0] = w0;
            for (size_t f = 0; f < kFactors; ++f) {
                if (job[f] != kUnset)
                    continue;
                // Better is: affordable, then more new pairs for the cost, then cheaper.
                std::tuple<bool, double, double> best{false, 0, 0};
                // Among equals the values take turns, job by job.
                for (size_t i = 0; i < Values(f); ++i) {
                    const size_t v = (i + jobs.size()) % Values(f);
                    bool prints = true;
                    size_t opened = 0;
                    for (size_t g = 0; g < kFactors; ++g)
                        if (g != f && job[g] != kUnset) {
                            prints = prints && Prints(f, v, g, job[g]);
                            opened += open.count(key(f, v, g, job[g]));
                        }
                    PairJob with = job;
                    with[f] = v;
                    const double costWith = Cost(with);
                    const std::tuple<bool, double, double> score{costWith <= kAffordable,
                                                                 static_cast<double>(opened) / costWith, -costWith};
                    if (prints && (job[f] == kUnset || score > best)) {
                        job[f] = v;
                        best = score;
                    }
                }
            }
            for (size_t f = 0; f < kFactors; ++f)
                for (size_t g = f + 1; g < kFactors; ++g)
                    if (job[f] != kUnset && job[g] != kUnset)
                        open.erase({f, job[f], g, job[g]});
            jobs.push_back(job);
        }
        return jobs;
    }

    Choice Of(size_t factor, const PairJob& job) const
    {
        const size_t value = job[factor];
        switch (factor) {
        case kLayout: return kPairLayouts[value].choice;
        case kMedia: return {model_.media[value].name, {"--media", model_.media[value].name}};
        case kQuality: return {qx::print::kQualityNames[value], {"--quality", qx::print::kQualityNames[value]}};
        case kWatermark: return kWatermarks[value];
        case kTwoSided: return kTwoSidedChoices[value];
        case kCopies: return kCopyChoices[value];
        case kInk: return kInks[value];
        default: return kOrientations[value];
        }
    }

    // The covering jobs, then beside them every media type at every quality it offers in grey
    // and each oversize paper the model lists with every layout it takes, on Plain Paper at
    // draft.
    std::vector<TableJob> Jobs() const
    {
        std::vector<TableJob> jobs;
        for (const PairJob& job : Covering())
            jobs.push_back({job});
        PairJob plain{};
        plain[kMedia] = MediaIndex("Plain Paper");
        for (size_t media = 0; media < model_.media.size(); ++media)
            for (size_t quality = 0; quality < qx::print::kQualityNames.size(); ++quality)
                if (model_.media[media].qualities[quality]) {
                    PairJob grey = plain;
                    grey[kMedia] = media;
                    grey[kQuality] = quality;
                    grey[kInk] = 1;
                    jobs.push_back({grey, Shows::GreyInks});
                }
        for (size_t paper = 0; paper < kOversizePapers.size(); ++paper) {
            if (model_.Paper(kOversizePapers[paper]) == nullptr)
                continue;
            for (size_t layout = 0; layout < std::size(kPairLayouts); ++layout) {
                if (!kPairLayouts[layout].oversize)
                    continue;
                PairJob job = plain;
                job[kLayout] = layout;
                job[kQuality] = kDraft;
                jobs.push_back({job, Shows::Oversize, paper});
            }
        }
        return jobs;
    }

    // An oversize job's cost: its sheets are many times the card.
    double Cost(const TableJob& job) const
    {
        if (job.shows != Shows::Oversize)
            return Cost(job.values);
        const auto area = [](const qx::print::PaperChoice& paper) { return double(paper.size.x) * paper.size.y; };
        return Cost(job.values) * area(*model_.Paper(kSheetsBelow[job.oversize])) / area(*model_.Paper(paper_));
    }

    // The job's name and its command line on the model's small card or its oversize paper.
    std::pair<std::string, std::vector<std::string>> Command(Model model, const TableJob& job) const
    {
        const std::string& paper = job.shows == Shows::Oversize ? kOversizePapers[job.oversize] : paper_;
        std::string name = ModelName(model) + ", " + paper;
        std::vector<std::string> arguments = {"--model", ModelName(model), "--paper", paper};
        for (size_t f = 0; f < kFactors; ++f) {
            const Choice choice = Of(f, job.values);
            name += ", " + choice.name;
            arguments.insert(arguments.end(), choice.arguments.begin(), choice.arguments.end());
        }
        return {name, arguments};
    }

private:
    size_t MediaIndex(const std::string& name) const
    {
        const auto found = std::ranges::find_if(model_.media, [&name](const auto& media) { return media.name == name; });
        return static_cast<size_t>(std::distance(model_.media.begin(), found));
    }

    const qx::print::ModelChoices& model_;
    std::string paper_;
};

// Bars along the edges of the printable area and lines across it every tenth of its width
// and height, in black ink alone: ink on every tile of a poster of up to 5 x 5 sheets and in
// every cell of a sheet of pages, and colour ink only where a watermark prints.
qx::print::LayOut GridPages(size_t pages)
{
    return [pages](const qx::print::PageArea& area) {
        qx::print::Document document;
        for (size_t page = 0; page < pages; ++page)
            document.pages.push_back([area](qx::host::Job& job) {
                constexpr LONG kLines = 10;
                const auto black = qx::host::Brush::Solid(qx::host::Rgb(0, 0, 0));
                const LONG bar = std::max<LONG>(4, area.width / 60);
                for (LONG i = 0; i <= kLines; ++i) {
                    const LONG x = std::min(area.width - bar, area.width * i / kLines);
                    const LONG y = std::min(area.height - bar, area.height * i / kLines);
                    job.FillRect({x, 0, x + bar, area.height}, black);
                    job.FillRect({0, y, area.width, y + bar}, black);
                }
            });
        return document;
    };
}

// A page of many colours, as a photograph has, then a page of black lines, as text has.
qx::print::Document ColoursThenLines(const qx::print::PageArea& area)
{
    qx::print::Document document = ColourSwatches(area);
    document.pages.push_back(GridPages(1)(area).pages.front());
    return document;
}

// A sheet's raster and the inks it lays, black, cyan, magenta and yellow.
struct SheetInks {
    size_t components = 0; // of its raster's configuration: 1 for black alone
    std::array<bool, 4> lays{};
    std::array<double, 4> amount{}; // where asked for
};

// What a job of the table printed, each sheet looked at as it is read and not kept.
struct PairRun {
    bool printed = false;
    std::string err;
    size_t sheets = 0;
    size_t inked = 0;
    size_t colourInked = 0; // sheets with colour ink
    bool neutral = true;    // every sheet's ink neutral
    std::vector<SheetInks> inks;
    std::vector<std::string> paperSizes;
    size_t turnOvers = 0; // the QX7's stops for the person to turn the stack of a two-sided job
};

// The table's jobs are shared among this many tests of each model, which the suite runs side by
// side.
constexpr size_t kPairShards = 4;

class EveryPair : public EveryChoice {
protected:
    // `grey`: whether to weigh each sheet's ink for neutral grey; `amounts`: whether to add up
    // each sheet's ink.
    PairRun PrintPair(const std::vector<std::string>& arguments, const qx::print::LayOut& document, uint32_t rowDots,
                      bool grey, bool amounts = false)
    {
        PairRun run;
        const auto bytes = PrintBytes(arguments, document, run.err);
        if (!bytes)
            return run;
        run.printed = true;
        size_t components = 0; // of the raster the sheets being read print in
        qx::test::DecodeEachPage(
            *bytes,
            [rowDots, &components](std::span<const uint8_t> configuration) {
                const auto configured = qx::test::ComponentsOf(configuration);
                components = configured.size();
                return qx::test::PlaneRowBytes(configured, rowDots, kWidestRowResolution);
            },
            [&run, &components, grey, amounts](qx::test::DecodedPage&& sheet, std::span<const size_t> rowBytes) {
                ++run.sheets;
                run.inked += HasInk(sheet) ? 1 : 0;
                const qx::test::InkLevels levels(std::move(sheet), rowBytes);
                const bool weighed = amounts || (grey && components > 1);
                const std::array<double, 4> amount = weighed ? qx::test::InkOf(levels).amount : std::array<double, 4>{};
                SheetInks inks{components, {}, amounts ? amount : std::array<double, 4>{}};
                for (int ink = 0; ink < 4; ++ink)
                    inks.lays[static_cast<size_t>(ink)] = levels.Lays(ink);
                run.colourInked += inks.lays[1] || inks.lays[2] || inks.lays[3] ? 1 : 0;
                run.neutral = run.neutral && (!grey || components <= 1 || NeutralInk(amount));
                run.inks.push_back(inks);
            },
            [&run](const qx::test::PclCommand& command) {
                if (IsPaperSize(command))
                    run.paperSizes.push_back(command.value);
                run.turnOvers += command.group == "*o" && command.terminator == 'W' && command.data == kTurnOver;
            });
        return run;
    }

    // The paper-size commands the table's sheets carry, and the dots their rows are read up to.
    struct Papers {
        std::string card;
        std::string booklet;
        uint32_t cardDots = 0;
        uint32_t bookletDots = 0;
    };

    // Sheet sides a copy of a job of these pages takes: a booklet's pages, too, lie two to a side.
    static size_t Sides(const PairLayout& layout, size_t pages)
    {
        if (layout.kind == Kind::Cells)
            return 1;
        if (layout.kind == Kind::Poster)
            return layout.posterSize * layout.posterSize;
        return pages;
    }

    void ExpectPairs(const PairTable& table, Model model, const PairJob& job, const std::vector<std::string>& arguments,
                     const Papers& papers)
    {
        const PairLayout& layout = kPairLayouts[job[kLayout]];
        const bool twoSided = job[kTwoSided] != 0;
        // A second page, where two-sided printing and a watermark on the first page alone show.
        const size_t pages = twoSided || job[kWatermark] == kFirstPage ? 2 : 1;
        const size_t copies = job[kCopies] == 0 ? 1 : 2;
        const bool grey = job[kInk] != 0;
        const uint32_t rowDots = layout.kind == Kind::Booklet ? papers.bookletDots : papers.cardDots;
        // A poster watermarked on the first page alone weighs its sheets' ink, to set against
        // the same poster watermarked on every page.
        const bool posterOnFirstPage = layout.kind == Kind::Poster && job[kWatermark] == kFirstPage;
        const PairRun run = PrintPair(arguments, GridPages(pages), rowDots, grey, posterOnFirstPage);
        if (!run.printed) {
            ADD_FAILURE() << run.err;
            return;
        }
        const size_t sides = Sides(layout, pages);
        EXPECT_EQ(run.sheets, sides * copies);
        const std::string& size = layout.kind == Kind::Booklet ? papers.booklet : papers.card;
        EXPECT_FALSE(run.paperSizes.empty());
        EXPECT_EQ(run.paperSizes, std::vector<std::string>(run.paperSizes.size(), size));
        EXPECT_EQ(run.inked, run.sheets);
        // A booklet of more than one side, too, stops for the person to turn the stack.
        if (model == Model::Qx7) {
            EXPECT_EQ(run.turnOvers != 0, (twoSided || layout.kind == Kind::Booklet) && sides > 1);
        }
        if (grey) {
            EXPECT_TRUE(run.neutral);
        }
        if (posterOnFirstPage)
            ExpectPosterWatermarkedWhole(table, model, job, run, GridPages(pages), rowDots);
        // The grid is black ink alone and colour ink the watermark's, on a page printed to a
        // sheet of its own: the layouts that scale the page, and Transparency Film, lay its
        // black in all inks.
        if (grey || layout.kind != Kind::Page || LaysNoBlack(table.Of(kMedia, job).name))
            return;
        const size_t watermarked = job[kWatermark] == kNoWatermark ? 0 : job[kWatermark] == kFirstPage ? copies : run.sheets;
        EXPECT_EQ(run.colourInked, watermarked);
    }

    // A poster is the document's first page, all of it: watermarked on the first page alone,
    // each sheet holds the ink it holds watermarked on every page.
    void ExpectPosterWatermarkedWhole(const PairTable& table, Model model, const PairJob& job, const PairRun& run,
                                      const qx::print::LayOut& document, uint32_t rowDots)
    {
        const auto [name, everyPage] = table.Command(model, TableJob{WithValue(job, kWatermark, kEveryPage)});
        const PairRun whole = PrintPair(everyPage, document, rowDots, job[kInk] != 0, true);
        ASSERT_TRUE(whole.printed) << whole.err;
        ASSERT_EQ(whole.inks.size(), run.inks.size()) << name;
        for (size_t sheet = 0; sheet < run.inks.size(); ++sheet)
            EXPECT_EQ(run.inks[sheet].amount, whole.inks[sheet].amount) << "sheet " << sheet + 1 << " against " << name;
    }

    // A grey page of colours and a grey page of black lines, each in the inks its print mode lays.
    void ExpectGreyInks(const PairTable& table, const PairJob& job, const std::vector<std::string>& arguments,
                        uint32_t rowDots)
    {
        const std::string media = table.Of(kMedia, job).name;
        const PairRun run = PrintPair(arguments, ColoursThenLines, rowDots, true);
        ASSERT_TRUE(run.printed) << run.err;
        ASSERT_EQ(run.inks.size(), 2u);
        EXPECT_TRUE(run.neutral);
        const SheetInks& colours = run.inks[0];
        const bool colourInk = colours.lays[1] || colours.lays[2] || colours.lays[3];
        if (GreyPhotoInBlackAlone(media, job[kQuality])) {
            EXPECT_EQ(colours.components, 1u) << "the colours in a raster of black alone";
            EXPECT_TRUE(colours.lays[0] && !colourInk) << "the colours in black ink alone";
        } else {
            EXPECT_EQ(colours.components, 4u) << "the colours in a raster of four inks";
            EXPECT_TRUE(colourInk && colours.lays[0] != LaysNoBlack(media)) << "the colours in all the media's inks";
        }
        const SheetInks& lines = run.inks[1];
        const bool linesInColour = lines.lays[1] || lines.lays[2] || lines.lays[3];
        if (LaysNoBlack(media)) {
            EXPECT_TRUE(!lines.lays[0] && linesInColour) << "the black lines in colour inks alone";
        } else {
            EXPECT_TRUE(lines.lays[0] && !linesInColour) << "the black lines in black ink alone";
        }
    }

    // An oversize paper's page prints in halves on the sheet below it, and its poster and sheets
    // of pages print on that sheet, as many as on any paper.
    void ExpectOversize(const PairJob& job, const std::vector<std::string>& arguments, const std::string& below,
                        uint32_t rowDots)
    {
        const PairLayout& layout = kPairLayouts[job[kLayout]];
        const PairRun run = PrintPair(arguments, GridPages(1), rowDots, false);
        ASSERT_TRUE(run.printed) << run.err;
        EXPECT_EQ(run.sheets, layout.kind == Kind::Page ? 2 : Sides(layout, 1));
        EXPECT_FALSE(run.paperSizes.empty());
        EXPECT_EQ(run.paperSizes, std::vector<std::string>(run.paperSizes.size(), below));
        EXPECT_EQ(run.inked, run.sheets);
    }

    static PairJob WithValue(PairJob job, size_t factor, size_t value)
    {
        job[factor] = value;
        return job;
    }
};

class EveryPairJob : public EveryPair, public testing::WithParamInterface<std::tuple<Model, size_t>> {};

// The covering job with a watermark on every page of a poster that costs least, the first
// among equals: a poster watermarked on the first page alone is printed twice, to weigh its
// ink against the same poster watermarked on every page.
size_t CheapestPosterWatermarkedOnEveryPage(const PairTable& table, const std::vector<TableJob>& jobs)
{
    size_t cheapest = jobs.size();
    for (size_t j = 0; j < jobs.size(); ++j) {
        const PairJob& values = jobs[j].values;
        const bool watermarkedPoster = jobs[j].shows == Shows::Pairs &&
            kPairLayouts[values[kLayout]].kind == Kind::Poster && values[kWatermark] == kEveryPage;
        if (watermarkedPoster && (cheapest == jobs.size() || table.Cost(jobs[j]) < table.Cost(jobs[cheapest])))
            cheapest = j;
    }
    return cheapest;
}

// The table's jobs of one kind, one shard of them as sampled in this build, each checked under
// a trace of its name with its command line.
template <class Check>
void ForEachTableJob(Model model, Shows shows, size_t shard, size_t shards, const Check& check)
{
    const auto choices = qx::print::LoadModelChoices(qx::print::EnsurePrinter(model));
    ASSERT_TRUE(choices);
    const PairTable table(*choices);
    const std::vector<TableJob> jobs = table.Jobs();
    const size_t first = model == Model::Qx7 ? 0 : kPairJobStep / 2;
    const size_t watermarkedPoster = CheapestPosterWatermarkedOnEveryPage(table, jobs);
    for (size_t j = 0; j < jobs.size(); ++j) {
        const TableJob& job = jobs[j];
        const bool sampled =
            (j % kPairJobStep == first && table.Cost(job) <= kSampledMostCost) || j == watermarkedPoster;
        if (job.shows != shows || (j / kPairJobStep) % shards != shard || !sampled)
            continue;
        const auto [name, arguments] = table.Command(model, job);
        SCOPED_TRACE("job " + std::to_string(j) + ": " + name);
        check(table, *choices, job, arguments);
    }
}

TEST_P(EveryPairJob, HoldsItsSheetsWithTheirInkAndWatermark)
{
    const Model model = std::get<0>(GetParam());
    const size_t shard = std::get<1>(GetParam());
    const auto choices = Choices(model);
    ASSERT_TRUE(choices);
    const PairTable table(*choices);
    const qx::print::PaperChoice* card = choices->Paper(table.Paper());
    ASSERT_NE(card, nullptr);
    const auto bookletSheet = qx::print::BookletSheet(qx::print::EnsurePrinter(model), card->code);
    ASSERT_TRUE(bookletSheet);
    const qx::print::PaperChoice* bookletPaper = choices->PaperByCode(*bookletSheet);
    ASSERT_NE(bookletPaper, nullptr);
    const Papers papers{PaperCommand(model, table.Paper()), PaperCommand(model, bookletPaper->name), RowDotsOf(*card),
                        RowDotsOf(*bookletPaper)};
    ForEachTableJob(model, Shows::Pairs, shard, kPairShards,
                    [&](const PairTable& t, const auto&, const TableJob& job, const std::vector<std::string>& arguments) {
                        ExpectPairs(t, model, job.values, arguments, papers);
                    });
}

INSTANTIATE_TEST_SUITE_P(BothModels, EveryPairJob,
                         testing::Combine(testing::Values(Model::Qx7, Model::Qx5), testing::Range(size_t{0}, kPairShards)),
                         [](const auto& info) {
                             return ModelName(std::get<0>(info.param)) + "_shard_" + std::to_string(std::get<1>(info.param));
                         });

// Beside the covering jobs, each model's jobs of one kind in a test of their own: the grey inks
// of every media type and quality, each oversize paper with every layout.
class EveryPairBeside : public EveryPair, public testing::WithParamInterface<Model> {};

TEST_P(EveryPairBeside, GreyPrintsInTheInksOfItsPrintMode)
{
    ForEachTableJob(GetParam(), Shows::GreyInks, 0, 1,
                    [&](const PairTable& table, const qx::print::ModelChoices& choices, const TableJob& job,
                        const std::vector<std::string>& arguments) {
                        ExpectGreyInks(table, job.values, arguments, RowDotsOf(*choices.Paper(table.Paper())));
                    });
}

TEST_P(EveryPairBeside, AnOversizePaperPrintsEveryLayoutItTakesOnTheSheetBelowIt)
{
    std::map<std::string, std::string> below; // the paper-size command of each sheet below
    ForEachTableJob(GetParam(), Shows::Oversize, 0, 1,
                    [&](const PairTable&, const qx::print::ModelChoices& choices, const TableJob& job,
                        const std::vector<std::string>& arguments) {
                        const std::string& sheet = kSheetsBelow[job.oversize];
                        if (below.count(sheet) == 0)
                            below[sheet] = PaperCommand(GetParam(), sheet);
                        ExpectOversize(job.values, arguments, below[sheet],
                                       RowDotsOf(*choices.Paper(kOversizePapers[job.oversize])));
                    });
}

INSTANTIATE_TEST_SUITE_P(BothModels, EveryPairBeside, testing::Values(Model::Qx7, Model::Qx5),
                         [](const auto& info) { return ModelName(info.param); });

class EveryPairRefused : public EveryPair, public testing::WithParamInterface<Model> {};

// The pairs the driver does not print: two-sided with a layout or a paper whose sheets print
// on one side, or on a media type that does not take it. The host refuses each with one line
// saying why and prints nothing.
TEST_P(EveryPairRefused, TwoSidedWhereTheDriverOffersNone)
{
    const Model model = GetParam();
    const auto choices = Choices(model);
    ASSERT_TRUE(choices);
    const PairTable table(*choices);
    struct Refused {
        std::vector<std::string> arguments;
        std::string says;
    };
    std::vector<Refused> refused;
    for (const PairLayout& layout : kPairLayouts)
        if (layout.kind == Kind::Poster || layout.kind == Kind::Booklet)
            refused.push_back({layout.choice.arguments, "--duplex cannot go with " + layout.choice.arguments.front()});
    for (size_t media = 0; media < choices->media.size(); ++media)
        if (!table.TakesTwoSided(media))
            refused.push_back({{"--media", choices->media[media].name},
                               "two-sided printing takes Plain Paper or Photo Paper on the " + ModelName(model) +
                                   ", not " + choices->media[media].name});
    for (const std::string& oversize : kOversizePapers)
        if (choices->Paper(oversize) != nullptr)
            refused.push_back({{"--paper", oversize}, "--duplex cannot go with " + oversize + " pages"});
    const qx::e2e::HostDirectory dir("every-pair");
    const std::string page = dir.File("page.txt", "a page\n");
    const std::string port = (dir / "job.prn").string();
    const std::string modelName = ModelName(model);
    for (const Refused& job : refused)
        for (const char* edge : {"long-edge", "short-edge"}) {
            SCOPED_TRACE(job.says + " (" + edge + ")");
            std::vector<std::string_view> arguments = {"--model", modelName, "--duplex", edge};
            arguments.insert(arguments.end(), job.arguments.begin(), job.arguments.end());
            arguments.insert(arguments.end(), {page, "--port", port});
            const qx::e2e::HostRun run = qx::e2e::RunHost(arguments);
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.err.find("qxprint: " + job.says), 0u) << run.err;
            EXPECT_EQ(std::ranges::count(run.err, '\n'), 1) << run.err;
            EXPECT_FALSE(std::filesystem::exists(port));
        }
}

// An oversize paper with a layout or a watermark its halves would drop: a booklet, a scale but
// 100, a watermark on the page itself. The host refuses each with one line saying why and
// prints nothing.
TEST_P(EveryPairRefused, WhatAnOversizePagesHalvesWouldDrop)
{
    const Model model = GetParam();
    const auto choices = Choices(model);
    ASSERT_TRUE(choices);
    std::vector<std::vector<std::string>> refused;
    for (const PairLayout& layout : kPairLayouts)
        if (!layout.oversize)
            refused.push_back(layout.choice.arguments);
    for (const WatermarkChoice watermark : {kEveryPage, kFirstPage})
        refused.push_back(kWatermarks[watermark].arguments);
    const qx::e2e::HostDirectory dir("every-pair");
    const std::string page = dir.File("page.txt", "a page\n");
    const std::string port = (dir / "job.prn").string();
    const std::string modelName = ModelName(model);
    for (const std::string& oversize : kOversizePapers) {
        if (choices->Paper(oversize) == nullptr)
            continue;
        for (const std::vector<std::string>& job : refused) {
            const std::string says = job.front() + " cannot go with " + oversize + " pages: each prints in halves";
            SCOPED_TRACE(says);
            std::vector<std::string_view> arguments = {"--model", modelName, "--paper", oversize};
            arguments.insert(arguments.end(), job.begin(), job.end());
            arguments.insert(arguments.end(), {page, "--port", port});
            const qx::e2e::HostRun run = qx::e2e::RunHost(arguments);
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.err.find("qxprint: " + says), 0u) << run.err;
            EXPECT_EQ(std::ranges::count(run.err, '\n'), 1) << run.err;
            EXPECT_FALSE(std::filesystem::exists(port));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothModels, EveryPairRefused, testing::Values(Model::Qx7, Model::Qx5),
                         [](const auto& info) { return ModelName(info.param); });

} // namespace
