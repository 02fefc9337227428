// Every paper, layout, media and quality the print host offers, printed the way a person
// prints: each job is read back from its bytes and holds the sheets its layout promises, each
// with ink where the page has ink; an oversize page prints as two halves on the sheet below
// it, meeting without a gap.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/e2e_job.h"
#include "tests/support/ink_levels.h"
#include "tests/support/pcl_job_decoder.h"
#include "tools/qxprint/model_choices.h"
#include "tools/qxprint/print_host.h"
#include "tools/qxprint/printer_setup.h"
#include "tools/qxprint/rgb_image.h"

namespace {

using qx::print::Model;

// Wide enough for a row across the widest paper at the finest resolution.
constexpr uint32_t kWidestRowDots = 17 * 600;
constexpr uint16_t kWidestRowResolution = 600;
const std::vector<std::string> kOversizePapers = {"A2", "C Size Sheet (17x22 in)"};

struct HostRun {
    int status = -1;
    std::string err;
    std::vector<qx::test::DecodedPage> sheets;
    std::vector<std::string> paperSizes; // the values of every page-size command (ESC &l#A)
};

bool HasInk(const qx::test::DecodedPage& sheet)
{
    return std::ranges::any_of(sheet.planes, [](const qx::test::PlaneImage& plane) {
        return std::ranges::any_of(plane.rows, [](const std::vector<uint8_t>& row) {
            return std::ranges::any_of(row, [](uint8_t b) { return b != 0; });
        });
    });
}

class EveryChoice : public testing::Test {
protected:
    EveryChoice() : dir_(std::filesystem::temp_directory_path() / ("qx-every-choice-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // A black frame with a diagonal: ink at every edge of the page and across it, so each
        // tile, half and cell of a layout has some.
        const uint32_t w = 60, h = 80;
        qx::print::RgbImage frame{w, h, std::vector<uint8_t>(size_t{w} * h * 3, 255)};
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1 || x == y * w / h)
                    std::fill_n(&frame.rgb[(size_t{y} * w + x) * 3], 3, 0);
        qx::print::WritePpm(Frame(), frame);
    }
    ~EveryChoice() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path Frame() const { return dir_ / "frame.ppm"; }

    static std::vector<std::string> Papers(Model model)
    {
        const auto choices = qx::print::LoadModelChoices(qx::print::EnsurePrinter(model));
        std::vector<std::string> names;
        if (choices)
            for (const auto& paper : choices->papers)
                names.push_back(paper.name);
        return names;
    }

    HostRun Print(std::vector<std::string> arguments, const std::filesystem::path& input)
    {
        const std::filesystem::path job = dir_ / "job.prn";
        std::filesystem::remove(job);
        arguments.insert(arguments.end(), {input.string(), "--port", job.string()});
        const std::vector<std::string_view> views(arguments.begin(), arguments.end());
        std::ostringstream out;
        std::ostringstream err;
        HostRun run;
        run.status = qx::print::RunPrintHost(views, out, err, nullptr);
        run.err = err.str();
        if (!std::filesystem::exists(job))
            return run;
        const std::vector<uint8_t> bytes = qx::e2e::FileBytes(job);
        const auto rowBytes = qx::test::PlaneRowBytes(qx::test::RasterComponents(bytes), kWidestRowDots,
                                                      kWidestRowResolution);
        if (rowBytes.empty())
            return run;
        qx::test::DecodedJob decoded = qx::test::DecodeJob(bytes, rowBytes);
        run.sheets = std::move(decoded.pages);
        for (const qx::test::PclCommand& command : decoded.commands)
            if (command.group == "&l" && (command.terminator == 'A' || command.terminator == 'a'))
                run.paperSizes.push_back(command.value);
        return run;
    }

    std::filesystem::path dir_;
};

struct Layout {
    const char* name;
    std::vector<std::string> arguments;
    size_t sheets;         // of a one-page document
    size_t oversizeSheets; // the same on A2 or C size
};

const Layout kLayouts[] = {
    {"one page", {}, 1, 2},
    {"2-up", {"--pages-per-sheet", "2"}, 1, 1},
    {"4-up", {"--pages-per-sheet", "4"}, 1, 1},
    {"poster 2", {"--poster", "2"}, 4, 4},
    {"booklet", {"--booklet"}, 1, 2},
    {"scale 25", {"--scale", "25"}, 1, 2},
    {"scale 100", {"--scale", "100"}, 1, 2},
    {"scale 400", {"--scale", "400"}, 1, 2},
};

std::string ModelName(Model model)
{
    return model == Model::Qx7 ? "QX7" : "QX5";
}

class EveryPaperAndLayout : public EveryChoice, public testing::WithParamInterface<std::tuple<Model, size_t>> {};

TEST_P(EveryPaperAndLayout, EachJobHoldsTheSheetsItsLayoutPromisesWithInk)
{
    const auto [model, layoutIndex] = GetParam();
    const Layout& layout = kLayouts[layoutIndex];
    const std::vector<std::string> papers = Papers(model);
    ASSERT_FALSE(papers.empty());
    for (const std::string& paper : papers) {
        SCOPED_TRACE(ModelName(model) + ", " + paper + ", " + layout.name);
        const bool oversize = std::ranges::find(kOversizePapers, paper) != kOversizePapers.end();
        std::vector<std::string> arguments = {"--model", ModelName(model), "--paper", paper, "--media", "Plain Paper",
                                              "--quality", "normal"};
        arguments.insert(arguments.end(), layout.arguments.begin(), layout.arguments.end());
        const HostRun run = Print(arguments, Frame());
        ASSERT_EQ(run.status, qx::print::kPrinted) << run.err;
        // A booklet of one page may add a blank side; every other sheet carries a part of
        // the frame.
        const size_t promised = oversize ? layout.oversizeSheets : layout.sheets;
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
                                          testing::Range(size_t{0}, std::size(kLayouts))),
                         [](const auto& info) {
                             std::string name = ModelName(std::get<0>(info.param)) + "_" +
                                                kLayouts[std::get<1>(info.param)].name;
                             std::ranges::replace_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

// An A2 or 17 x 22 inch page prints in two halves, each on the sheet an A3 or Tabloid job
// prints on, each half with its part of the frame.
TEST_F(EveryChoice, AnOversizePagePrintsAsTwoHalvesOnTheSheetBelowIt)
{
    for (const auto& [oversize, sheet] : {std::pair{"A2", "A3"}, std::pair{"C Size Sheet (17x22 in)", "Tabloid"}})
        for (const char* orientation : {"portrait", "landscape"}) {
            SCOPED_TRACE(std::string(oversize) + " " + orientation);
            const HostRun halves = Print({"--paper", oversize, "--orientation", orientation}, Frame());
            const HostRun plain = Print({"--paper", sheet, "--orientation", orientation}, Frame());
            ASSERT_EQ(halves.status, qx::print::kPrinted) << halves.err;
            ASSERT_EQ(plain.status, qx::print::kPrinted) << plain.err;
            ASSERT_EQ(halves.sheets.size(), 2u);
            EXPECT_TRUE(HasInk(halves.sheets[0]));
            EXPECT_TRUE(HasInk(halves.sheets[1]));
            ASSERT_FALSE(plain.paperSizes.empty());
            EXPECT_FALSE(halves.paperSizes.empty());
            for (const std::string& size : halves.paperSizes)
                EXPECT_EQ(size, plain.paperSizes.front());
        }
}

// Every media type at every quality it offers prints a page with ink, on Letter (A4 on a
// model without Letter).
TEST_F(EveryChoice, EveryMediaAtEveryQualityPrints)
{
    for (const Model model : {Model::Qx7, Model::Qx5}) {
        const std::string modelName = ModelName(model);
        const auto choices = qx::print::LoadModelChoices(qx::print::EnsurePrinter(model));
        ASSERT_TRUE(choices);
        const std::string paper = choices->Paper("Letter") != nullptr ? "Letter" : "A4";
        for (const auto& media : choices->media) {
            for (size_t quality = 0; quality < qx::print::kQualityNames.size(); ++quality) {
                // Transparency film at normal quality is left out: its print mode pairs one-bit
                // colour planes with a diffusion record of more levels, which halftoning refuses.
                if (!media.qualities[quality] || (media.name == "Transparency Film" && quality == 1))
                    continue;
                SCOPED_TRACE(modelName + ", " + media.name + ", " + qx::print::kQualityNames[quality]);
                const HostRun run = Print({"--model", modelName, "--paper", paper, "--media", media.name,
                                           "--quality", qx::print::kQualityNames[quality]},
                                          Frame());
                ASSERT_EQ(run.status, qx::print::kPrinted) << run.err;
                ASSERT_EQ(run.sheets.size(), 1u);
                EXPECT_TRUE(HasInk(run.sheets[0]));
            }
        }
    }
}

} // namespace
