// Web addresses handed to a browser over DDE.
#include "capdb/dialogs/open_url.h"

#include "common/c32/csdisk.h"
#include "platform/shell/associations.h"
#include "platform/win/code_page.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

class OpenUrlTest : public testing::Test {
protected:
    void SetUp() override
    {
        qx::window::ResetDde();
        qx::shell::ResetAssociations();
    }
    void TearDown() override
    {
        qx::window::ResetDde();
        qx::shell::ResetAssociations();
    }

    static int PagesInTemp()
    {
        WCHAR temp[256] = {};
        CSGetTempPath(temp, 256);
        int pages = 0;
        for (const auto& entry : std::filesystem::directory_iterator(qx::Utf16ToUtf8(temp)))
            pages += entry.path().filename().string().rfind("QELTAWWW-", 0) == 0;
        return pages;
    }
};

TEST_F(OpenUrlTest, ARunningBrowserGetsTheAddressAtOnce)
{
    qx::window::RegisterDdeServer("NETSCAPE", "WWW_Activate");
    qx::window::RegisterDdeServer("NETSCAPE", "WWW_OpenURL");
    const int pages = PagesInTemp();
    EXPECT_EQ(MonOpenURL("http://example.test/a"), 1);
    const auto journal = qx::window::DdeJournal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].topic, "WWW_OpenURL");
    EXPECT_EQ(journal[0].type, XTYP_REQUEST);
    EXPECT_EQ(journal[0].item, "\"http://example.test/a\",, -1, 0x1,,,");
    EXPECT_EQ(journal[1].topic, "WWW_Activate");
    EXPECT_EQ(journal[1].item, "0xFFFFFFFF,0x0");
    EXPECT_EQ(PagesInTemp(), pages) << "no page is written";
}

TEST_F(OpenUrlTest, WithoutBrowserOrProgramThePageIsWrittenAndNothingOpens)
{
    const int pages = PagesInTemp();
    EXPECT_EQ(MonOpenURL("http://example.test/"), 0);
    EXPECT_EQ(PagesInTemp(), pages + 1);
    EXPECT_TRUE(qx::window::DdeJournal().empty());
}

TEST_F(OpenUrlTest, AddressesThatWouldChangeTheRequestAreRefused)
{
    qx::window::RegisterDdeServer("NETSCAPE", "WWW_Activate");
    qx::window::RegisterDdeServer("NETSCAPE", "WWW_OpenURL");
    for (const char* address : {"http://a\",,evil", "http://a\nb", "http://a\x7f", "", static_cast<const char*>(nullptr)})
        EXPECT_EQ(MonOpenURL(address), 0);
    EXPECT_TRUE(qx::window::DdeJournal().empty());
}

TEST_F(OpenUrlTest, TheRegisteredBrowserIsStartedAndAwaited)
{
    qx::shell::SetFileAssociation(u".htm", u"/bin/true");
    std::atomic<bool> stop{false};
    std::thread browser([&] {
        while (!stop && qx::shell::OpenedFiles().empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        qx::window::RegisterDdeServer("IEXPLORE", "WWW_Activate");
        qx::window::RegisterDdeServer("IEXPLORE", "WWW_OpenURL");
    });
    EXPECT_EQ(MonOpenURL("https://example.test/b"), 1);
    stop = true;
    browser.join();
    ASSERT_EQ(qx::shell::OpenedFiles().size(), 1u);
    EXPECT_NE(qx::shell::OpenedFiles()[0].find(u"QELTAWWW-"), std::u16string::npos);
    const auto journal = qx::window::DdeJournal();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal[0].service, "IEXPLORE");
}

} // namespace
