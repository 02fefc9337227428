// What the print host puts on paper, run as a person runs it and read back from the job's
// bytes: text pages and form feeds.
#include <gtest/gtest.h>

#include "tests/e2e/e2e_job.h"
#include "tests/e2e/host_run.h"

namespace {

using qx::e2e::FileBytes;
using qx::e2e::HostRun;
using qx::e2e::RunHost;

class HostPrints : public testing::Test {
protected:
    // Prints into job.prn; what the host said and the job's pages.
    struct Printed {
        HostRun run;
        std::vector<qx::test::InkLevels> pages;
    };
    Printed Print(std::vector<std::string_view> arguments)
    {
        const std::string port = (dir_ / "job.prn").string();
        arguments.insert(arguments.end(), {"--port", port});
        Printed printed{RunHost(arguments), {}};
        EXPECT_EQ(printed.run.status, 0) << printed.run.err;
        if (printed.run.status == 0)
            printed.pages = qx::e2e::PagesOf(FileBytes(port));
        return printed;
    }

    static std::string Lines(size_t count)
    {
        std::string text;
        for (size_t n = 1; n <= count; ++n)
            text += "line " + std::to_string(n) + "\n";
        return text;
    }

    qx::e2e::HostDirectory dir_{"prints"};
};

// A text page filled to its last line, each line ended, then a form feed: the form feed ends
// that page and the text after it starts the next, with no blank page between. One more line
// overflows the page, so the form feed then ends the second page.
TEST_F(HostPrints, AFullTextPageBeforeAFormFeedAddsNoBlankPage)
{
    struct Case {
        const char* model;
        const char* paper;
        size_t linesPerPage;
    };
    for (const Case& c : {Case{"QX7", "Letter", 53}, Case{"QX5", "Index Card 3x5 in", 20}}) {
        SCOPED_TRACE(c.paper);
        for (const size_t lines : {c.linesPerPage, c.linesPerPage + 1}) {
            const std::string text = dir_.File("feed.txt", Lines(lines) + "\fafter the form feed\n");
            const Printed printed = Print({"--model", c.model, "--paper", c.paper, "--quality", "draft", text});
            const size_t expected = lines == c.linesPerPage ? 2 : 3;
            ASSERT_EQ(printed.pages.size(), expected) << lines << " lines";
            for (const auto& page : printed.pages)
                EXPECT_GT(qx::e2e::InkOf(page).amount[0], 0) << "every page holds text";
        }
    }
}

} // namespace
