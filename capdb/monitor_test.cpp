// Strings and resources of the monitor services, named contexts and the resource-library swap.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "capdb/capdb_test_support.h"
#include "inc/monitor.h"
#include "platform/module/resource.h"
#include "platform/win/machine_root.h"

namespace qx::capdb::test {
namespace {

// Tests string and resource lookup, counted contexts and the swap of the resource library. The
// string helper fills its buffer with a marker and checks that the returned count matches the
// terminated text, so each use of it also tests termination. The swap tests write small text files
// to a directory of their own and then confirm that the loaded library still answers. The monitor
// services must be initialised beforehand, as none of the tests calls MonInit.
std::u16string String(WORD id, SHORT length = 64)
{
    WCHAR text[64];
    std::fill(std::begin(text), std::end(text), u'#');
    const WORD copied = Monitor::MonLoadString(id, text, length);
    EXPECT_EQ(copied, std::char_traits<char16_t>::length(text));
    return text;
}

TEST(MonitorStringsTest, StringsOfTheResourceLibrary)
{
    EXPECT_EQ(String(419), u"A4");
    // A length of 4 includes the terminator, which leaves three characters.
    EXPECT_EQ(String(416, 4), u"Let");
    EXPECT_EQ(String(0), u"");
    EXPECT_EQ(String(9999), u"");
    EXPECT_EQ(Monitor::MonLoadString(419, nullptr, 64), 0);
}

TEST(MonitorStringsTest, ModelNamesAreQeltamonsOwn)
{
    WCHAR name[64] = {};
    EXPECT_EQ(Monitor::MonResourceString(10300, name, 64), 21);
    EXPECT_EQ(std::u16string(name), kQx7Model);
    Monitor::MonResourceString(10800, name, 64);
    EXPECT_EQ(std::u16string(name), kQx5Model);
    // The buffer still holds the QX5 name here, so the empty text below shows that a failed lookup
    // clears it.
    EXPECT_EQ(Monitor::MonResourceString(10400, name, 64), 0);
    EXPECT_EQ(name[0], u'\0');
    // QELTAMON holds no printer list, so no printer is on it.
    WCHAR kvc[16] = u"untouched";
    EXPECT_EQ(Monitor::MonGetPrinterIndexAndKVC(u"Any Printer", kvc, 16), 254);
    EXPECT_EQ(std::u16string(kvc), u"untouched");
}

TEST(MonitorStringsTest, QeltamonsOwnResources)
{
    DWORD size = 99;
    const auto* header = static_cast<const BYTE*>(
        Monitor::MonResource(MAKEINTRESOURCEW(kQx5Base + kCapSubHeader), MAKEINTRESOURCEW(555), &size));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(size, 48u);
    EXPECT_EQ(Monitor::MonResource(MAKEINTRESOURCEW(9), MAKEINTRESOURCEW(555), &size), nullptr);
    // The earlier 48 is gone: a resource that is not found sets the size to 0.
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(Monitor::MonResource(nullptr, MAKEINTRESOURCEW(555), &size), nullptr);
    EXPECT_EQ(Monitor::GetInstance(), Monitor::hInst);
    EXPECT_NE(Monitor::hRes, nullptr);
}

TEST(MonitorContextTest, SameNameSameContextCounted)
{
    void* first = Monitor::MonUseMonitor(u"Context A");
    ASSERT_NE(first, nullptr);
    // Names match without regard to case, so this is a second use of the first context.
    EXPECT_EQ(Monitor::MonUseMonitor(u"context a"), first);
    void* other = Monitor::MonUseMonitor(u"Context B");
    EXPECT_NE(other, first);
    // Two uses were counted, so the first release leaves 1 and the second 0.
    EXPECT_EQ(Monitor::MonFreeMonitor(first), 1);
    EXPECT_EQ(Monitor::MonFreeMonitor(first), 0);
    EXPECT_EQ(Monitor::MonFreeMonitor(first), 0); // no longer a context
    EXPECT_EQ(Monitor::MonFreeMonitor(other), 0);
    EXPECT_EQ(Monitor::MonFreeMonitor(nullptr), 0);
    // A pointer the list never held is compared by address and not read.
    int notAContext = 0;
    EXPECT_EQ(Monitor::MonFreeMonitor(&notAContext), 0);
    EXPECT_EQ(Monitor::MonUseMonitor(nullptr), nullptr);
}

class ResourceSwapTest : public testing::Test {
protected:
    ResourceSwapTest() : directory_(qx::MachineDirectory("temp") / "swap")
    {
        std::filesystem::create_directories(directory_);
    }
    ~ResourceSwapTest() override { std::filesystem::remove_all(directory_); }

    // The temporary stream closes at the end of the statement, so the text is written out before
    // the swap starts.
    void Write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

    std::string Read(const std::filesystem::path& path)
    {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::filesystem::path directory_;
};

TEST_F(ResourceSwapTest, TheNewFileReplacesTheLibraryInItsDirectory)
{
    // The library name QELTARES.DLL resolves to this file name within the directory.
    Write(directory_ / "libqeltares.so", "old");
    Write(directory_ / "QELTARES.NEW", "new");
    Monitor::MonSwapRES((directory_ / "QELTARES.NEW").u16string().c_str());
    EXPECT_EQ(Read(directory_ / "libqeltares.so"), "new");
    // The new file is renamed, not copied, so its old name is gone.
    EXPECT_FALSE(std::filesystem::exists(directory_ / "QELTARES.NEW"));
    // The library in use is loaded again.
    ASSERT_NE(Monitor::hRes, nullptr);
    EXPECT_EQ(String(419), u"A4");
}

TEST_F(ResourceSwapTest, AFailedReplacementKeepsTheOldLibrary)
{
    Write(directory_ / "libqeltares.so", "old");
    Monitor::MonSwapRES((directory_ / "missing.new").u16string().c_str());
    EXPECT_EQ(Read(directory_ / "libqeltares.so"), "old");
    // A directory cannot be renamed onto a regular file, which gives a second way for the
    // replacement to fail.
    std::filesystem::create_directory(directory_ / "a directory");
    Monitor::MonSwapRES((directory_ / "a directory").u16string().c_str());
    EXPECT_EQ(Read(directory_ / "libqeltares.so"), "old");
    ASSERT_NE(Monitor::hRes, nullptr);
    EXPECT_EQ(String(419), u"A4");
}

} // namespace
} // namespace qx::capdb::test
