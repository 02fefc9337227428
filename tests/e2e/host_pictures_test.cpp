// The print host's page pictures (--png-pages) against the job they picture: each page read
// with its own raster settings, the whole sheet, every dot of ink, no picture of an earlier
// job left beside them, and no picture listed that is not whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <set>

#include "tests/e2e/e2e_job.h"
#include "tests/e2e/host_run.h"
#include "tools/qxprint/document/images/image_reading.h"
#include "tools/qxprint/job/printer_setup.h"
#include "tools/qxprint/output/page_pictures.h"
#include "tools/qxprint/output/printed_sheet.h"

namespace {

using qx::e2e::FileBytes;
using qx::e2e::FileNamesIn;
using qx::e2e::HostRun;
using qx::e2e::RunHost;
using qx::print::RgbImage;

constexpr const char* kInks[] = {"black", "cyan", "magenta", "yellow"};

// 120 x 80 red with a blue middle third.
RgbImage RedAndBlue()
{
    RgbImage image{120, 80, std::vector<uint8_t>(120 * 80 * 3)};
    for (uint32_t y = 0; y < 80; ++y)
        for (uint32_t x = 0; x < 120; ++x) {
            const bool middle = x >= 40 && x < 80;
            const uint8_t pixel[3] = {uint8_t(middle ? 0 : 255), 0, uint8_t(middle ? 255 : 0)};
            std::copy_n(pixel, 3, image.rgb.begin() + (size_t{y} * 120 + x) * 3);
        }
    return image;
}

// Pixels are walked through pointers, and a row of paper (white, most of a page) passed over
// by one comparison: the sanitizers' build keeps every vector index a call. Paper adds nothing.
double InkInPicture(const RgbImage& picture)
{
    double sum = 0;
    const size_t rowBytes = size_t{picture.width} * 3;
    const std::vector<uint8_t> paper(rowBytes, 255);
    const uint8_t* rgb = picture.rgb.data();
    for (uint32_t y = 0; y < picture.height; ++y, rgb += rowBytes) {
        if (std::memcmp(rgb, paper.data(), rowBytes) == 0)
            continue;
        for (size_t i = 0; i < rowBytes; i += 3)
            if (rgb[i] != 255)
                sum += (255 - rgb[i]) / 255.0;
    }
    return sum;
}

double InkInPage(const qx::test::InkLevels& page, int ink)
{
    return qx::e2e::InkOf(page).amount[static_cast<size_t>(ink)];
}

class HostPictures : public testing::Test {
protected:
    static void SetUpTestSuite() { qx::e2e::DrawTextAsGlyphs(); }

    // Prints with pictures into pages/; the job's bytes.
    std::vector<uint8_t> PrintWithPictures(std::vector<std::string_view> arguments)
    {
        const std::string job = (dir_ / "job.prn").string();
        const std::string pages = (dir_ / "pages").string();
        arguments.insert(arguments.end(), {"--port", job, "--png-pages", pages});
        run_ = RunHost(arguments);
        EXPECT_EQ(run_.status, 0) << run_.err;
        return run_.status == 0 ? FileBytes(job) : std::vector<uint8_t>{};
    }

    std::filesystem::path PicturePath(size_t page, const std::string& ink = "") const
    {
        return dir_ / "pages" / ("page" + std::to_string(page) + (ink.empty() ? "" : "-" + ink) + ".png");
    }

    RgbImage Picture(size_t page, const std::string& ink = "") const { return qx::e2e::ReadPicture(PicturePath(page, ink)); }

    // A sheet's picture is megabytes: where only its size counts, its header is read alone.
    qx::print::reading::ImageSize PictureSize(size_t page) const
    {
        return qx::print::reading::ReadImageSize(PicturePath(page));
    }

    // The sheet of these options in colour dots (300 an inch), as the printer feeds it.
    static std::pair<uint32_t, uint32_t> Sheet(std::vector<std::string_view> arguments)
    {
        const auto record = qx::e2e::PreparedRecord(std::move(arguments));
        const auto dots = [&](uint32_t d) { return static_cast<uint32_t>(uint64_t{d} * 300 / record->pdmXRes); };
        return {dots(std::min(record->pdmPageWidth, record->pdmPageHeight)),
                dots(std::max(record->pdmPageWidth, record->pdmPageHeight))};
    }

    // Every picture is the whole sheet and holds the ink of its page, no more, no less. A sheet
    // other than the job's paper is pictured from its size in tenths of a millimetre, within
    // `slack` dots.
    void ExpectPicturesHoldTheJob(const std::vector<uint8_t>& job, std::pair<uint32_t, uint32_t> sheet,
                                  uint32_t slack = 0)
    {
        const auto pages = qx::e2e::PagesOf(job);
        ASSERT_FALSE(pages.empty());
        for (size_t n = 0; n < pages.size(); ++n) {
            SCOPED_TRACE("page " + std::to_string(n + 1));
            EXPECT_NE(run_.out.find("page" + std::to_string(n + 1) + ".png"), std::string::npos) << run_.out;
            // The page's ink is read once for all four pictures.
            const std::array<double, 4> printed = qx::e2e::InkOf(pages[n]).amount;
            for (int ink = 0; ink < 4; ++ink) {
                SCOPED_TRACE(kInks[ink]);
                const RgbImage picture = Picture(n + 1, kInks[ink]);
                EXPECT_NEAR(picture.width, sheet.first, slack);
                EXPECT_NEAR(picture.height, sheet.second, slack);
                const double inked = printed[static_cast<size_t>(ink)];
                EXPECT_NEAR(InkInPicture(picture), inked, 1 + inked * 0.002);
            }
        }
    }

    qx::e2e::HostDirectory dir_{"pictures"};
    HostRun run_;
};

// A photo and a text page, either way round: each page is read with its own raster settings,
// so the text is black ink in a colourless picture and the photo keeps its colours.
TEST_F(HostPictures, EachPageIsReadWithItsOwnRasterSettings)
{
    const std::string photo = dir_.Png("photo.png", RedAndBlue());
    const std::string text = dir_.File("notes.txt", "Notes in black\nand more of them\n");
    for (const bool photoFirst : {true, false}) {
        SCOPED_TRACE(photoFirst ? "photo first" : "text first");
        const auto job = PrintWithPictures({"--paper", "A6 Card", photoFirst ? photo : text, photoFirst ? text : photo});
        ASSERT_NO_FATAL_FAILURE(ExpectPicturesHoldTheJob(job, Sheet({"--paper", "A6 Card"})));
        const RgbImage textPage = Picture(photoFirst ? 2 : 1);
        const uint8_t* rgb = textPage.rgb.data();
        size_t black = 0;
        for (size_t i = 0; i < textPage.rgb.size(); i += 3) {
            ASSERT_TRUE(rgb[i] == rgb[i + 1] && rgb[i] == rgb[i + 2]) << "a tint at " << i / 3;
            black += rgb[i] == 0;
        }
        EXPECT_GT(black, 500u) << "solid black text";
        const RgbImage photoPage = Picture(photoFirst ? 1 : 2);
        const uint32_t x = photoPage.width / 2, y = photoPage.height / 2;
        const uint8_t* middle = photoPage.Pixel(x, y);
        const uint8_t* side = photoPage.Pixel(x - photoPage.width / 4, y);
        EXPECT_GT(middle[2], middle[0] + 80) << "blue in the middle";
        EXPECT_GT(side[0], side[2] + 80) << "red at the side";
    }
}

// A grey photo prints in black alone, of four levels: both of its bit rows are black, so the
// pictures hold no colour ink and black in more than two shades.
TEST_F(HostPictures, AGreyJobIsPicturedInBlackAlone)
{
    const std::string photo = dir_.Png("photo.png", RedAndBlue());
    const auto job = PrintWithPictures({"--paper", "A6 Card", "--grey", photo});
    const std::vector<qx::test::RasterComponent> components = qx::test::RasterComponents(job);
    ASSERT_EQ(components.size(), 1u) << "a raster of black alone";
    ASSERT_EQ(components[0].levels, 4u);
    ASSERT_NO_FATAL_FAILURE(ExpectPicturesHoldTheJob(job, Sheet({"--paper", "A6 Card", "--grey"})));
    for (const char* ink : {"cyan", "magenta", "yellow"})
        EXPECT_EQ(InkInPicture(Picture(1, ink)), 0) << ink;
    const RgbImage black = Picture(1, "black");
    const uint8_t* rgb = black.rgb.data();
    std::array<bool, 256> seen{};
    for (size_t i = 0; i < black.rgb.size(); i += 3)
        seen[rgb[i]] = true;
    EXPECT_GT(std::ranges::count(seen, true), 2) << "black in more than two shades";
}

// A booklet's doubled sheet and a landscape page: nothing inked is cut from the pictures.
TEST_F(HostPictures, NothingInkedIsCut)
{
    const std::string text = dir_.File("wide.txt", std::string(300, 'W') + "\n\f" + std::string(300, 'M') + "\n");
    for (const std::vector<std::string_view>& layout :
         {std::vector<std::string_view>{"--booklet"}, std::vector<std::string_view>{"--orientation", "landscape"}}) {
        SCOPED_TRACE(layout.front());
        std::vector<std::string_view> arguments = {"--paper", "A6 Card", "--quality", "draft", text};
        arguments.insert(arguments.end(), layout.begin(), layout.end());
        const auto job = PrintWithPictures(arguments);
        const auto pages = qx::e2e::PagesOf(job);
        ASSERT_FALSE(pages.empty());
        for (size_t n = 0; n < pages.size(); ++n) {
            const double black = InkInPage(pages[n], 0);
            EXPECT_NEAR(InkInPicture(Picture(n + 1, "black")), black, 1 + black * 0.002);
        }
    }
}

// Each half of an A2 or 17 x 22 inch page prints on the sheet below it: its pictures are that
// sheet, as large as a job on that sheet pictures it.
TEST_F(HostPictures, AHalfOfAnOversizePageIsPicturedOnItsSheet)
{
    const std::string text = dir_.File("half.txt", "half\n");
    for (const auto& [oversize, sheet] : {std::pair{"A2", "A3"}, std::pair{"C Size Sheet (17x22 in)", "Tabloid"}}) {
        SCOPED_TRACE(oversize);
        PrintWithPictures({"--paper", sheet, "--quality", "draft", text});
        const auto plain = PictureSize(1);
        PrintWithPictures({"--paper", oversize, "--quality", "draft", text});
        for (const size_t half : {1, 2}) {
            const auto picture = PictureSize(half);
            EXPECT_EQ(picture.width, plain.width);
            EXPECT_EQ(picture.height, plain.height);
        }
    }
}

// A poster of an A2 or 17 x 22 inch page, and such pages several to a sheet, print on the
// sheet below it: their pictures are that sheet, as large as a job on it pictures it, and hold
// every dot of the job's ink.
TEST_F(HostPictures, AnOversizePagesLayoutsArePicturedOnTheSheetTheyPrintOn)
{
    const std::string text = dir_.File("pages.txt", "one\ftwo\n");
    struct Case {
        const char* oversize;
        const char* sheet;
        std::vector<std::string_view> layout;
    };
    for (const Case& c : {Case{"A2", "A3", {"--pages-per-sheet", "2"}},
                          Case{"C Size Sheet (17x22 in)", "Tabloid", {"--poster", "2"}}}) {
        SCOPED_TRACE(std::string(c.oversize) + " " + std::string(c.layout.front()));
        PrintWithPictures({"--paper", c.sheet, "--quality", "draft", text});
        const auto plain = PictureSize(1);
        std::vector<std::string_view> arguments = {"--paper", c.oversize, "--quality", "draft", text};
        arguments.insert(arguments.end(), c.layout.begin(), c.layout.end());
        const auto job = PrintWithPictures(arguments);
        ASSERT_NO_FATAL_FAILURE(ExpectPicturesHoldTheJob(job, {plain.width, plain.height}, 1));
    }
}

// Pictures of an earlier, longer job are gone when a shorter job's are written; files of
// names no job writes stay, however like a picture's they look.
TEST_F(HostPictures, AnEarlierJobsPicturesAreNotLeftBeside)
{
    const std::string three = dir_.File("three.txt", "1\f2\f3\n");
    const std::string one = dir_.File("one.txt", "1\n");
    PrintWithPictures({"--paper", "A6 Card", "--quality", "draft", three});
    ASSERT_EQ(FileNamesIn(dir_ / "pages").size(), 15u);
    const std::set<std::string> persons = {"page-notes.png", "page0.png", "page01.png", "page02-cyan.png",
                                           "page99999999999999999999.png", "page2-white.png", "page2.PNG"};
    for (const std::string& name : persons)
        dir_.File("pages/" + name, "mine");
    PrintWithPictures({"--paper", "A6 Card", "--quality", "draft", one});
    std::set<std::string> expected = persons;
    expected.insert({"page1.png", "page1-black.png", "page1-cyan.png", "page1-magenta.png", "page1-yellow.png"});
    EXPECT_EQ(FileNamesIn(dir_ / "pages"), expected);
}

// A job that fails (here its port's folder is held by another program for longer than the
// job waits) leaves the earlier job's pictures as they were, and removes none.
TEST_F(HostPictures, AJobThatFailsLeavesTheEarlierJobsPictures)
{
    const std::string one = dir_.File("one.txt", "1\n");
    PrintWithPictures({"--paper", "A6 Card", "--quality", "draft", one});
    const std::set<std::string> earlier = FileNamesIn(dir_ / "pages");
    ASSERT_EQ(earlier.size(), 5u);
    std::map<std::string, std::vector<uint8_t>> bytes;
    for (const std::string& name : earlier)
        bytes[name] = FileBytes(dir_ / "pages" / name);
    std::filesystem::create_directories(dir_ / "held");
    const int holder = ::open((dir_ / "held").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    ::setenv("QX_FOLDER_WAIT_MS", "50", 1);
    const HostRun run = RunHost({"--paper", "A6 Card", "--quality", "draft", "--port", (dir_ / "held" / "job.prn").string(),
                                 "--png-pages", (dir_ / "pages").string(), one});
    ::unsetenv("QX_FOLDER_WAIT_MS");
    ::close(holder);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("qxprint: the job failed: another program holds the folder"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("removed"), std::string::npos) << run.err;
    EXPECT_EQ(FileNamesIn(dir_ / "pages"), earlier);
    for (const auto& [name, kept] : bytes)
        EXPECT_EQ(FileBytes(dir_ / "pages" / name), kept) << name;
}

// Files being printed that lie in the pictures' folder under names the pictures take, as
// named or through a link: the job is refused before it prints, and they are left as they were.
TEST_F(HostPictures, PicturesNeverReplaceTheFilesPrinted)
{
    const std::string scan = dir_.Png("scan.png", RedAndBlue());
    std::filesystem::create_directories(dir_ / "pages");
    for (const char* name : {"page1.png", "page2.png", "page3.png", "page9-cyan.png"})
        std::filesystem::copy_file(scan, dir_ / "pages" / name);
    std::filesystem::create_symlink(dir_ / "pages" / "page2.png", dir_ / "linked.png");
    const std::vector<uint8_t> bytes = FileBytes(scan);
    const std::string pages = (dir_ / "pages").string();
    const std::string job = (dir_ / "job.prn").string();
    const std::vector<std::vector<std::string>> inputs = {
        {pages + "/page1.png", pages + "/page2.png", pages + "/page3.png"},
        {pages + "/page9-cyan.png"},
        {(dir_ / "linked.png").string()},
    };
    for (const std::vector<std::string>& files : inputs) {
        SCOPED_TRACE(files.front());
        std::vector<std::string_view> arguments = {"--paper", "A6 Card", "--quality", "draft", "--port", job,
                                                   "--png-pages", pages};
        arguments.insert(arguments.end(), files.begin(), files.end());
        const HostRun run = RunHost(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(", a file being printed: give --png-pages another folder"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(job));
        EXPECT_EQ(FileNamesIn(dir_ / "pages"),
                  (std::set<std::string>{"page1.png", "page2.png", "page3.png", "page9-cyan.png"}));
        for (const auto& name : FileNamesIn(dir_ / "pages"))
            EXPECT_EQ(FileBytes(dir_ / "pages" / name), bytes) << name;
    }
}

// A picture that cannot be written whole (here the file size limit stands in for a full
// disk) fails the pictures and is never listed, and no part of it is left; the pictures
// written whole before it are listed, and none of a page after it, however soon that page's
// were whole: pictures are listed in page order, up to the first page that failed.
TEST_F(HostPictures, APictureNotWrittenWholeIsNeverListed)
{
    const std::string wide(600, 'W'); // a page of its own
    const auto largest = [&](int page) {
        uintmax_t size = 0;
        for (const char* ink : {"", "black", "cyan", "magenta", "yellow"})
            size = std::max(size, std::filesystem::file_size(PicturePath(static_cast<size_t>(page), ink)));
        return size;
    };
    const auto record = qx::e2e::PreparedRecord({"--paper", "A6 Card", "--quality", "draft"});
    ASSERT_TRUE(record);
    const auto sheet = qx::print::PrintedSheet(qx::print::EnsurePrinter(qx::print::Model::Qx7), *record,
                                               static_cast<WORD>(record->dm.dmPaperSize));
    ASSERT_TRUE(sheet);
    struct Limited {
        rlim_t limit;
        size_t listed;
    };
    for (const std::string& text : {"a\f" + wide + "\n", wide + "\fa\n"}) {
        const bool largeFirst = text.starts_with('W');
        SCOPED_TRACE(largeFirst ? "the first page's pictures larger" : "the second page's pictures larger");
        const std::string job = (dir_ / "job.prn").string();
        std::filesystem::remove_all(dir_ / "pages");
        PrintWithPictures({"--paper", "A6 Card", "--quality", "draft", dir_.File("two.txt", text)});
        const uintmax_t first = largest(1);
        const uintmax_t second = largest(2);
        ASSERT_GT(largeFirst ? first : second, largeFirst ? second : first);
        const std::vector<Limited> limits = largeFirst ? std::vector<Limited>{{rlim_t{second}, 0}}
                                                       : std::vector<Limited>{{rlim_t{100}, 0}, {rlim_t{first}, 5}};
        for (const Limited& limited : limits) {
            SCOPED_TRACE(limited.limit);
            std::filesystem::remove_all(dir_ / "pages");
            const qx::print::PictureFolder folder(dir_ / "pages", {});
            std::vector<std::filesystem::path> listed;
            rlimit before{};
            ::getrlimit(RLIMIT_FSIZE, &before);
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = before;
            small.rlim_cur = limited.limit;
            ::setrlimit(RLIMIT_FSIZE, &small);
            EXPECT_THROW(qx::print::WritePagePictures(FileBytes(job), *record, *sheet, folder,
                                                      [&](const std::filesystem::path& path) { listed.push_back(path); }),
                         qx::print::PictureError);
            ::setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, previous);
            EXPECT_EQ(listed.size(), limited.listed);
            std::set<std::string> whole;
            for (const auto& path : listed) {
                EXPECT_NO_THROW(qx::print::ReadImage(path)) << path;
                EXPECT_TRUE(path.filename().string().starts_with("page1")) << path;
                whole.insert(path.filename().string());
            }
            EXPECT_EQ(FileNamesIn(dir_ / "pages"), whole);
        }
    }
}

} // namespace
