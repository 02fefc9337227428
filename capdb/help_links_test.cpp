// Help links open the topic of the help file the printer's capability data names.
#include "capdb/capdb_test_support.h"
#include "inc/monitor.h"
#include "platform/window/headless.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using qx::capdb::test::InstallPrinter;
using qx::capdb::test::kQx7Model;

// Drives the help entry points against a headless window layer and reads back the help calls it
// recorded. The suite installs its two printers once, and each test then starts from a reset
// window state with a new owner window. A test makes its link calls first and checks the journal
// afterwards, since a return value of 0 alone does not tell whether help was opened.
class HelpLinksTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InstallPrinter(u"Help QX7", kQx7Model, u"LPT1:");
        // The second printer is installed under the model's own name, beside one whose name
        // differs from its model.
        InstallPrinter(kQx7Model, kQx7Model, u"LPT1:");
    }
    void SetUp() override
    {
        qx::window::ResetForTest();
        owner = CreateWindowExW(0, u"#32770", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override { qx::window::ResetForTest(); }

    HWND owner = nullptr;
};

bool EndsWith(const std::u16string& text, std::u16string_view tail)
{
    // The size test must come first: with a text shorter than the tail the subtraction would wrap
    // around and compare would throw.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(HelpLinksTest, TopicsOpenOrCloseTheBoundHelpFile)
{
    const auto directory = std::filesystem::current_path();
    EXPECT_EQ(MonDoLink(owner, 12, u"Help QX7", u"LPT1:"), 0);
    EXPECT_EQ(MonDoLink(owner, 37, nullptr, nullptr), 0);
    EXPECT_EQ(MonDoLink(nullptr, 37, nullptr, nullptr), 0);
    EXPECT_EQ(MonDoLink(owner, 2, u"Help QX7", nullptr), 0);
    EXPECT_EQ(MonDoLink(owner, 45, nullptr, nullptr), 0);
    // Five calls leave three entries: topics 2 and 45 return 0 yet record nothing.
    const auto journal = qx::window::HelpJournal();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_TRUE(EndsWith(journal[0].file, u"QELTADRV.HLP"));
    EXPECT_EQ(journal[0].command, HELP_CONTEXT);
    EXPECT_EQ(journal[0].data, 12u);
    EXPECT_EQ(journal[1].command, HELP_QUIT) << "topic 37 with a live owner closes the help";
    EXPECT_EQ(journal[2].command, HELP_CONTEXT) << "without an owner it opens topic 37";
    EXPECT_EQ(std::filesystem::current_path(), directory);
}

TEST_F(HelpLinksTest, TheShortModelNameIsTheSeriesPrinter)
{
    EXPECT_EQ(MonDoLink(owner, 20, u"kv qx7 printer", nullptr), 0);
    ASSERT_EQ(qx::window::HelpJournal().size(), 1u);
}

TEST_F(HelpLinksTest, ContextHelpPassesTheControlAndTopicPairs)
{
    struct Case {
        SHORT kind;
        UINT command;
        bool pairs;
    };
    for (const Case& c : {Case{1, HELP_CONTEXT, false}, Case{8, HELP_CONTEXTPOPUP, false},
                          Case{10, HELP_CONTEXTMENU, true}, Case{12, HELP_WM_HELP, true}}) {
        qx::window::ClearHelpJournal();
        EXPECT_EQ(MonDoContextLink(owner, 3103, 512, c.kind, u"Help QX7", u"LPT1:"), 0);
        const auto journal = qx::window::HelpJournal();
        ASSERT_EQ(journal.size(), 1u);
        EXPECT_EQ(journal[0].command, c.command);
        if (c.pairs)
            EXPECT_EQ(journal[0].pairs, (std::vector<DWORD>{3103, 512}));
        else
            EXPECT_EQ(journal[0].data, 512u);
    }
    // Kind 3 also returns 0 but records no help call. The journal is cleared first because the
    // loop's last case left an entry in it.
    qx::window::ClearHelpJournal();
    EXPECT_EQ(MonDoContextLink(owner, 3103, 512, 3, u"Help QX7", u"LPT1:"), 0);
    EXPECT_TRUE(qx::window::HelpJournal().empty());
    EXPECT_EQ(MonDoHelpLink(2, "Help QX7"), 1);
}

} // namespace
