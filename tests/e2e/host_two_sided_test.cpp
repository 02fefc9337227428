// Two-sided printing and oversize pages as the print host takes them from a person: two-sided
// only where the driver offers it, refused in words otherwise, and the paper an oversize
// page's halves print on named.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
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
        {{"--paper", "C Size Sheet (17x22 in)"},
         "qxprint: --duplex cannot go with C Size Sheet (17x22 in) pages: each prints in halves on one side of two "
         "Tabloid sheets\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> arguments = {"--quality", "normal", "--duplex", "long-edge"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(std::string(arguments.back()));
        std::filesystem::remove(port_);
        const HostRun run = Run(arguments);
        if (std::string(c.says).empty()) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(std::filesystem::exists(port_));
        } else {
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.err, c.says);
            EXPECT_EQ(run.out, "");
            EXPECT_FALSE(std::filesystem::exists(port_));
        }
    }
}

// An A2 or C size page prints as two halves on the sheet below it, and the person is told
// which paper to load, as for a booklet; a page on its own paper needs no word.
TEST_F(HostTwoSided, AnOversizePageSaysWhichPaperToLoad)
{
    struct Case {
        const char* paper;
        const char* says;
    } const cases[] = {
        {"A2", "qxprint: note: A2 pages print in halves on A3 sheets, two sheets to a page: load A3 paper\n"},
        {"C Size Sheet (17x22 in)", "qxprint: note: C Size Sheet (17x22 in) pages print in halves on Tabloid sheets, "
                                    "two sheets to a page: load Tabloid paper\n"},
        {"A3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        const HostRun run = Run({"--paper", c.paper, "--quality", "draft"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, c.says);
    }
}

} // namespace
