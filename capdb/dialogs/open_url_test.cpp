// Web addresses handed to a browser over DDE.
#include "capdb/dialogs/open_url.h"

#include "common/c32/csdisk.h"
#include "platform/shell/associations.h"
#include "platform/win/code_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class OpenUrlTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The DDE servers, their journal and the file associations are global, so they are cleared
        // both before and after each test.
        qx::window::ResetDde();
        qx::shell::ResetAssociations();
    }
    void TearDown() override
    {
        qx::window::ResetDde();
        qx::shell::ResetAssociations();
    }

    static std::filesystem::path Temp()
    {
        WCHAR temp[256] = {};
        CSGetTempPath(temp, 256);
        return qx::Utf16ToUtf8(temp);
    }

    // The names of the page files in the temporary directory.
    static std::vector<std::string> Pages()
    {
        std::vector<std::string> pages;
        for (const auto& entry : std::filesystem::directory_iterator(Temp())) {
            // rfind with position 0 matches only at the start of the name, so this is a prefix
            // test.
            if (entry.path().filename().string().rfind("QELTAWWW", 0) == 0)
                pages.push_back(entry.path().filename().string());
        }
        return pages;
    }
};

TEST_F(OpenUrlTest, ARunningBrowserGetsTheAddressAtOnce)
{
    // The activate topic is needed twice: for the search for a running browser and for the request
    // that follows the address.
    qx::window::RegisterDdeServer("NETSCAPE", "WWW_Activate");
    qx::window::RegisterDdeServer("NETSCAPE", "WWW_OpenURL");
    const std::vector<std::string> pages = Pages();
    EXPECT_EQ(MonOpenURL("http://example.test/a"), 1);
    const auto journal = qx::window::DdeJournal();
    // Two entries only: the connection made to find the browser is not a transaction and leaves no
    // trace here.
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].topic, "WWW_OpenURL");
    EXPECT_EQ(journal[0].type, XTYP_REQUEST);
    EXPECT_EQ(journal[0].item, "\"http://example.test/a\",, -1, 0x1,,,");
    EXPECT_EQ(journal[1].topic, "WWW_Activate");
    EXPECT_EQ(journal[1].item, "0xFFFFFFFF,0x0");
    // A browser that already runs is used directly, so the page file is never reached.
    EXPECT_EQ(Pages(), pages) << "no page is written";
}

// Every start writes the same one page file, so starts never pile files up.
TEST_F(OpenUrlTest, WithoutBrowserOrProgramThePageIsWrittenAndNothingOpens)
{
    for (int start = 0; start < 3; ++start)
        EXPECT_EQ(MonOpenURL("http://example.test/"), 0);
    // Three failed starts leave exactly one file, because each rewrites the same name.
    EXPECT_EQ(Pages(), std::vector<std::string>{"QELTAWWW.HTM"});
    std::ifstream page(Temp() / "QELTAWWW.HTM");
    const std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "<HTML><HEAD><TITLE> </TITLE></HEAD><BODY></BODY></HTML>");
    EXPECT_TRUE(qx::window::DdeJournal().empty());
}

TEST_F(OpenUrlTest, ALinkInThePlaceOfThePageIsNotFollowed)
{
    const std::filesystem::path target = Temp() / "elsewhere.txt";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // link is made.
    std::ofstream(target) << "kept";
    // Creating the link would fail if an earlier test had left the page there.
    std::filesystem::remove(Temp() / "QELTAWWW.HTM");
    std::filesystem::create_symlink(target, Temp() / "QELTAWWW.HTM");
    EXPECT_EQ(MonOpenURL("http://example.test/"), 0);
    std::ifstream kept(target);
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "kept");
    // This removes the link itself; the target needs its own call.
    std::filesystem::remove(Temp() / "QELTAWWW.HTM");
    std::filesystem::remove(target);
}

TEST_F(OpenUrlTest, AddressesThatWouldChangeTheRequestAreRefused)
{
    // A browser is present, so the zeros below come from the check of the address and not from a
    // failed search.
    qx::window::RegisterDdeServer("NETSCAPE", "WWW_Activate");
    qx::window::RegisterDdeServer("NETSCAPE", "WWW_OpenURL");
    // In turn: a quote, a line feed, the delete character, an empty address and a null one.
    for (const char* address : {"http://a\",,evil", "http://a\nb", "http://a\x7f", "", static_cast<const char*>(nullptr)})
        EXPECT_EQ(MonOpenURL(address), 0);
    EXPECT_TRUE(qx::window::DdeJournal().empty());
}

TEST_F(OpenUrlTest, TheRegisteredBrowserIsStartedAndAwaited)
{
    // The extension must match that of the page file, or no program is found for it.
    qx::shell::SetFileAssociation(u".htm", u"/bin/true");
    // The browser answers over DDE once it has been started, and not before.
    qx::shell::SetOpenedHookForTests([](const std::u16string&) {
        // Runs when the page is opened, so the first search finds nobody and the search after the
        // start succeeds.
        qx::window::RegisterDdeServer("IEXPLORE", "WWW_Activate");
        qx::window::RegisterDdeServer("IEXPLORE", "WWW_OpenURL");
    });
    EXPECT_EQ(MonOpenURL("https://example.test/b"), 1);
    ASSERT_EQ(qx::shell::OpenedFiles().size(), 1u);
    EXPECT_NE(qx::shell::OpenedFiles()[0].find(u"/QELTAWWW.HTM"), std::u16string::npos);
    const auto journal = qx::window::DdeJournal();
    ASSERT_FALSE(journal.empty());
    // The service is registered only by the hook, so this answer comes from the browser that was
    // started.
    EXPECT_EQ(journal[0].service, "IEXPLORE");
}

} // namespace
