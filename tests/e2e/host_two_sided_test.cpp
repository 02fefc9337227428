// Two-sided printing and oversize pages as the print host takes them from a person: two-sided
// only where the driver offers it, refused in words otherwise; the paper an oversize page's
// halves, poster and sheets of pages print on named, and what its halves would drop refused.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/host_run.h"

namespace {

using qx::e2e::HostRun;
using qx::e2e::RunHost;

class HostTwoSided : public testing::Test {
protected:
    HostRun Run(std::vector<std::string_view> arguments) const
    {
        arguments.insert(arguments.end(), {page_, "--port", port_});
        return RunHost(arguments);
    }

    // With `says` empty the job prints; else it is refused with exactly that and prints nothing.
    void ExpectPrintsOrRefuses(const std::vector<std::string_view>& arguments, std::string_view says) const
    {
        std::string command;
        for (const std::string_view argument : arguments)
            command += std::string(argument) + " ";
        SCOPED_TRACE(command);
        std::filesystem::remove(port_);
        const HostRun run = Run(arguments);
        if (says.empty()) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(std::filesystem::exists(port_));
        } else {
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.err, says);
            EXPECT_EQ(run.out, "");
            EXPECT_FALSE(std::filesystem::exists(port_));
        }
    }

    qx::e2e::HostDirectory dir_{"two-sided"};
    const std::string page_ = dir_.File("page.txt", "a page\fand its back\n");
    const std::string port_ = (dir_ / "job.prn").string();
};

// Two-sided printing takes Plain Paper and Photo Paper, as the settings sheet offers it, and
// no layout whose sheets print on one side: anything else is refused with one line that says
// why, before anything prints.
TEST_F(HostTwoSided, IsRefusedInWordsWhereTheDriverOffersNone)
{
    struct Case {
        std::vector<std::string_view> arguments;
        const char* says; // empty: prints
    } const cases[] = {
        {{"--media", "Plain Paper"}, ""},
        {{"--model", "QX5", "--media", "Photo Paper"}, ""},
        {{"--pages-per-sheet", "2"}, ""},
        {{"--media", "Transparency Film"},
         "qxprint: two-sided printing takes Plain Paper or Photo Paper on the QX7, not Transparency Film\n"},
        {{"--model", "QX5", "--media", "Premium Inkjet Paper"},
         "qxprint: two-sided printing takes Plain Paper or Photo Paper on the QX5, not Premium Inkjet Paper\n"},
        {{"--poster", "2"},
         "qxprint: --duplex cannot go with --poster: a poster's sheets print on one side, to be joined edge to edge\n"},
        {{"--booklet"},
         "qxprint: --duplex cannot go with --booklet: a booklet orders the two sides of its folded sheets itself\n"},
        {{"--paper", "A2"}, "qxprint: --duplex cannot go with A2 pages: each prints in halves on one side of two A3 sheets\n"},
        {{"--paper", "A2", "--pages-per-sheet", "2"}, ""},
        {{"--paper", "C Size Sheet (17x22 in)"},
         "qxprint: --duplex cannot go with C Size Sheet (17x22 in) pages: each prints in halves on one side of two "
         "Tabloid sheets\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> arguments = {"--quality", "normal", "--duplex", "long-edge"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ExpectPrintsOrRefuses(arguments, c.says);
    }
}

// A booklet's folded sheets print on both sides once it has two pages, and so take the media
// that --duplex takes, refused in the same words before a page prints; a booklet of one page
// prints on one side, on any media.
TEST_F(HostTwoSided, ABookletTakesTheMediaThatTakeTwoSides)
{
    const std::string refused = "qxprint: --booklet prints on both sides of its folded sheets, and two-sided printing "
                                "takes Plain Paper or Photo Paper on the ";
    struct Case {
        std::vector<std::string_view> arguments;
        std::string says; // empty: prints
    } const cases[] = {
        {{"--media", "Transparency Film"}, refused + "QX7, not Transparency Film\n"},
        {{"--media", "Iron-On T-Shirt Transfer"}, refused + "QX7, not Iron-On T-Shirt Transfer\n"},
        {{"--media", "Brochure Paper"}, refused + "QX7, not Brochure Paper\n"},
        {{"--model", "QX5", "--media", "Transparency Film"}, refused + "QX5, not Transparency Film\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> arguments = {"--quality", "normal", "--booklet", "--paper", "A6 Card"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ExpectPrintsOrRefuses(arguments, c.says);
    }
    const std::string onePage = dir_.File("one.txt", "a page alone\n");
    const HostRun one = RunHost({"--quality", "normal", "--booklet", "--paper", "A6 Card", "--media",
                                 "Transparency Film", onePage, "--port", port_});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_TRUE(one.out.starts_with("Printed 1 page on the QX7")) << one.out;
}

// An A2 or C size page prints as two halves on the sheet below it, and so do its poster and
// its pages several to a sheet: the person is told which paper to load, as for a booklet; a
// page on its own paper needs no word.
TEST_F(HostTwoSided, AnOversizePageSaysWhichPaperToLoad)
{
    struct Case {
        std::vector<std::string_view> arguments;
        const char* says;
    } const cases[] = {
        {{"--paper", "A2"}, "qxprint: note: A2 pages print in halves on A3 sheets, two sheets to a page: load A3 paper\n"},
        {{"--paper", "C Size Sheet (17x22 in)"}, "qxprint: note: C Size Sheet (17x22 in) pages print in halves on "
                                                 "Tabloid sheets, two sheets to a page: load Tabloid paper\n"},
        {{"--paper", "A2", "--pages-per-sheet", "2"},
         "qxprint: note: A2 pages, several to a sheet, print on A3 sheets: load A3 paper\n"},
        {{"--paper", "C Size Sheet (17x22 in)", "--pages-per-sheet", "16"},
         "qxprint: note: C Size Sheet (17x22 in) pages, several to a sheet, print on Tabloid sheets: load Tabloid "
         "paper\n"},
        {{"--paper", "A2", "--poster", "2"},
         "qxprint: note: the poster of this A2 page prints on A3 sheets: load A3 paper\n"
         "qxprint: note: --poster prints the first page only, and the document has 2 pages\n"},
        {{"--paper", "A3"}, ""},
        {{"--paper", "A3", "--pages-per-sheet", "2"}, ""},
        {{"--paper", "A3", "--poster", "2"}, "qxprint: note: --poster prints the first page only, and the document has 2 pages\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> arguments = {"--quality", "draft"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(std::string(c.arguments[1]) + (c.arguments.size() > 2 ? " " + std::string(c.arguments[2]) : ""));
        const HostRun run = Run(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, c.says);
    }
}

// The driver prints an A2 or C size page in halves, without the watermark, booklet or scale
// asked for, unless it is laid out as a poster or several to a sheet: the host refuses them in
// one line that says why and what would print, before anything prints.
TEST_F(HostTwoSided, AnOversizePageRefusesWhatItsHalvesWouldDrop)
{
    const std::string watermark = ", which carry no watermark; with --pages-per-sheet or --poster the watermark prints\n";
    const std::string booklet = ", not folded into a booklet; choose a smaller paper for a booklet\n";
    const std::string scale = " at full size; --pages-per-sheet prints them smaller on one sheet\n";
    struct Case {
        std::vector<std::string_view> arguments;
        std::string says; // empty: prints
    } const cases[] = {
        {{"--paper", "A2", "--watermark", "DRAFT"},
         "qxprint: --watermark cannot go with A2 pages: each prints in halves on two A3 sheets" + watermark},
        {{"--paper", "A2", "--watermark", "DRAFT", "--watermark-first-page"},
         "qxprint: --watermark cannot go with A2 pages: each prints in halves on two A3 sheets" + watermark},
        {{"--paper", "A2", "--booklet"},
         "qxprint: --booklet cannot go with A2 pages: each prints in halves on two A3 sheets" + booklet},
        {{"--paper", "A2", "--scale", "50"},
         "qxprint: --scale cannot go with A2 pages: each prints in halves on two A3 sheets" + scale},
        {{"--paper", "C Size Sheet (17x22 in)", "--watermark", "DRAFT"},
         "qxprint: --watermark cannot go with C Size Sheet (17x22 in) pages: each prints in halves on two Tabloid sheets" +
             watermark},
        {{"--paper", "C Size Sheet (17x22 in)", "--booklet"},
         "qxprint: --booklet cannot go with C Size Sheet (17x22 in) pages: each prints in halves on two Tabloid sheets" +
             booklet},
        {{"--paper", "C Size Sheet (17x22 in)", "--scale", "400"},
         "qxprint: --scale cannot go with C Size Sheet (17x22 in) pages: each prints in halves on two Tabloid sheets" +
             scale},
        {{"--paper", "A2", "--scale", "100"}, ""},
        {{"--paper", "A2", "--pages-per-sheet", "2", "--watermark", "DRAFT"}, ""},
        {{"--paper", "C Size Sheet (17x22 in)", "--poster", "2", "--watermark", "DRAFT"}, ""},
        {{"--paper", "A3", "--watermark", "DRAFT"}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> arguments = {"--quality", "draft"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ExpectPrintsOrRefuses(arguments, c.says);
    }
}

// The help says which jobs two-sided printing and oversize pages refuse, no more and no less:
// the refusals above, and the two-sided A2 job of pages several to a sheet, which prints.
TEST_F(HostTwoSided, TheHelpSaysExactlyWhatIsRefused)
{
    const HostRun run = RunHost({"--help"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string text;
    for (const char c : run.out)
        if (!(std::isspace(static_cast<unsigned char>(c)) && (text.empty() || text.back() == ' ')))
            text += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    for (const char* says :
         {"--duplex takes the media types marked two-sided below, and no --poster or --booklet, nor A2 or C size pages "
          "but with --pages-per-sheet (their sheets print on one side). A --booklet of more than one page prints on "
          "both sides, and takes the same media types.",
          "A2 and C size pages print in halves, two sheets to a page, and take no --booklet, no --scale but 100, and no "
          "--watermark but with --pages-per-sheet or --poster."})
        EXPECT_NE(text.find(says), std::string::npos) << says << "\n" << run.out;
}

} // namespace
