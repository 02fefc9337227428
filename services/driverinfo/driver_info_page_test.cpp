// The driver-information page: its fields, its escaping, and the file the shell opens.
#include "services/driverinfo/driver_info_page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "platform/shell/associations.h"
#include "platform/win/machine_root.h"
#include "services/sequences/service_exports.h"
#include "services/testing/service_test_support.h"

namespace {

using namespace qx::services;

// Must match Field's output to the character, including the two spaces before type. It does no
// escaping, so callers pass names and values already escaped.
std::string Input(const std::string& name, const std::string& value)
{
    return "<INPUT name=\"" + name + "\"  type=\"hidden\" value=\"" + value + "\">\n";
}

// The defaults describe a page without an address: a plain BODY tag and an empty action.
std::string Page(const std::string& fields, const std::string& body = "<BODY>\n", const std::string& action = "")
{
    return "<HTML>\n<HEAD>\n<SCRIPT LANGUAGE=\"JavaScript\"> <!--\n// -->\n</SCRIPT>\n</HEAD>\n" + body +
           "<FORM name=\"updatedriver\" action=\"" + action + "\" method=\"post\">\n" + fields +
           "</FORM>\n</BODY>\n</HTML>\n";
}

TEST(DriverInfoPage, FieldsFromTheCommandLine)
{
    const std::string os = Input("os", "Windows NT 5.0");
    struct Case {
        const char* line;
        std::string fields;
    };
    // The os field follows every line but the null one, even after "e" and "f" are dropped from
    // the six-item line. The last case shows that text which already looks like an entity is
    // escaped again: "&amp" becomes "&amp;amp".
    const Case cases[] = {
        {nullptr, ""},
        {"", os},
        {"model=x;ver=1", Input("model", "x") + Input("ver", "1") + os},
        {"a=1;b=2;c=3;d=4;e=5;f=6", Input("a", "1") + Input("b", "2") + Input("c", "3") + Input("d", "4") + os},
        {";;a=b=c;;", Input("a", "b") + os},
        {"plain", Input("plain", "") + os},
        {"x=\"><script>alert('1')</script>",
         Input("x", "&quot;&gt;&lt;script&gt;alert(&#39;1&#39;)&lt;/script&gt;") + os},
        {"<b>=&amp", Input("&lt;b&gt;", "&amp;amp") + os},
    };
    // The null pointer is replaced by a word for the failure message, since streaming a null
    // character pointer is undefined.
    for (const Case& c : cases)
        EXPECT_EQ(DriverInfoPage("", c.line, "os=Windows NT 5.0"), Page(c.fields)) << (c.line ? c.line : "null");
    // The 300 letters hold no equals sign, so they form a name cut to 259; a run of 260 in the
    // page would mean the cut was not made.
    EXPECT_EQ(DriverInfoPage("", std::string(300, 'n').c_str(), "").find(std::string(260, 'n')), std::string::npos)
        << "a field holds at most 259 characters";
}

TEST(DriverInfoPage, OnlyAWebAddressMakesThePageSubmitItself)
{
    // The ampersand in the address must appear escaped in the action attribute, and the null
    // command line leaves the form without fields.
    EXPECT_EQ(DriverInfoPage("https://update.example.com/?a=1&b=2", nullptr, ""),
              Page("", "<BODY OnLoad=\"document.updatedriver.submit()\" >\n",
                   "https://update.example.com/?a=1&amp;b=2"));
    EXPECT_EQ(UpdateAddress(), "") << "the shipped data has none";
    // The resource choice outlasts this call, so it is switched back at the end. The check between
    // is an EXPECT, which lets the test go on to that line even when it fails.
    qx::services::test::UseTestResources(true);
    EXPECT_EQ(UpdateAddress(), "") << "the test model's address is not a web address";
    qx::services::test::UseTestResources(false);
}

TEST(DriverInfoPage, TheSystemItem)
{
    struct Case {
        DWORD platform, major, minor;
        std::string item;
    };
    // The cases sit on both sides of the 4.0 boundary and end with platform 3, which has no name
    // and so gives an empty item.
    const Case cases[] = {
        {VER_PLATFORM_WIN32s, 3, 10, "os=Windows 3.1"},    {VER_PLATFORM_WIN32_WINDOWS, 4, 0, "os=Windows 95"},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, "os=Windows 98"}, {VER_PLATFORM_WIN32_WINDOWS, 4, 90, "os=Windows 98"},
        {VER_PLATFORM_WIN32_NT, 5, 0, "os=Windows NT 5.0"}, {VER_PLATFORM_WIN32_NT, 6, 1, "os=Windows NT 6.1"},
        {3, 5, 0, ""},
    };
    for (const Case& c : cases) {
        // Filled by position: size, major, minor, build, platform, text. The platform comes after
        // the build number, unlike the order in the case table.
        OSVERSIONINFOA version{sizeof(OSVERSIONINFOA), c.major, c.minor, 0, c.platform, {}};
        EXPECT_EQ(SystemItem(version), c.item);
    }
}

// Runs ShowDriverInfo against a shell whose ".htm" program is /bin/true, so opening a page starts
// no browser. One test counts the opened files, so each test has to begin with an empty list.
class ShowDriverInfoTest : public testing::Test {
protected:
    void SetUp() override
    {
        qx::shell::ResetAssociations();
        qx::shell::SetFileAssociation(u".htm", u"/bin/true");
    }
    void TearDown() override
    {
        qx::shell::ResetAssociations();
        // Puts the default version back, as other tests expect "Windows NT 5.0".
        qx::SetSystemVersionForTests({});
    }

    // Returns the text of the page opened last and keeps its path in the fixture for checks on
    // name and mode. An empty result means nothing was opened.
    std::string Show(const char* line)
    {
        // ShowDriverInfo takes a writable string, so it gets a copy rather than the literal.
        std::string copy = line;
        ShowDriverInfo(nullptr, nullptr, copy.data(), 1);
        const auto opened = qx::shell::OpenedFiles();
        if (opened.empty())
            return {};
        path = opened.back();
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path path;
};

TEST_F(ShowDriverInfoTest, WritesAPrivatePageAndHasTheShellOpenIt)
{
    const std::string page = Show("model=x;ver=1");
    EXPECT_EQ(page, Page(Input("model", "x") + Input("ver", "1") + Input("os", "Windows NT 5.0")));
    EXPECT_EQ(path.parent_path(), qx::MachineDirectory("temp"));
    EXPECT_TRUE(path.filename().string().starts_with("QEL"));
    EXPECT_EQ(path.extension(), ".htm");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask removes the file type bits that st_mode also carries, leaving the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A second run in the same test shows that the first page is not written over.
    Show("model=y");
    ASSERT_EQ(qx::shell::OpenedFiles().size(), 2u);
    EXPECT_NE(qx::shell::OpenedFiles()[0], qx::shell::OpenedFiles()[1]) << "each page has a name of its own";
}

TEST_F(ShowDriverInfoTest, TheSystemItemFollowsTheVersion)
{
    qx::SetSystemVersionForTests({VER_PLATFORM_WIN32_WINDOWS, 4, 10, 2222});
    EXPECT_NE(Show("a=1").find(Input("os", "Windows 98")), std::string::npos);
}

} // namespace
