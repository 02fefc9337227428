/*
 * Checks the usage log through UsageLogWriteJob: contents, size limit, paths, permissions and
 * failures. The fixture points the log at a directory of its own, fills the page and device data
 * with fixed values and stops the clock, so whole files can be compared byte by byte with records
 * built from ExpectedFacts. A result of 1 means that a record was built, even if the limit kept it
 * out of the file.
 */
#include "engine/usage/usage_log.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/c32/percis.h"
#include "engine/dc_devmode.h"
#include "engine/engine_test_support.h"
#include "inc/page_data.h"
#include "inc/vp_cap.h"
#include "platform/win/machine_root.h"
#include "platform/win/system_time.h"

namespace {

using namespace qx::engine::test;
using Bytes = std::vector<BYTE>;

class UsageLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallPrinter(u"Usage QX7", kQx7Model);
        printer_ = OpenPrinter(u"Usage QX7");
        ASSERT_EQ(VPCapabilities::VPCapGetPointer(caps_, *printer_), 0);
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        directory_ = qx::MachineDirectory(("usage-" + test).c_str());
        PerPrinterErr error = PerPrinterOK;
        PerPUMP store(error);
        // Values left by an earlier test would change the path, limit or header, so they are
        // removed and the defaults apply.
        for (const LPCWSTR value : {u"LogFileSize", u"LogMagicString", u"LogUserEmail", u"LogFileName"}) {
            store.Delete(value);
        }
        Store(u"LogFileDir", Wide(directory_.string()));
        page_.abPrivate.wQuality = 1;
        page_.abPrivate.wMediaId = 0x0C00;
        page_.abPrivate.wColorMode = 0x02;
        page_.wPaperSize = 9;
        page_.wOrientation = 1;
        page_.wSource = 7;
        dc_.pPrinter = printer_.get();
        dc_.pCapabilities = caps_;
        dc_.pPageData = &page_;
        dc_.wDuplex = 1;
        const std::u16string app = u"WordPad.exe";
        // abDevmode begins at devmode offset kDevmodeCopyFirst, hence the subtraction. The 11
        // characters are copied as 22 bytes without a terminator, and the zeroed dc_ supplies the
        // zeros after them.
        std::memcpy(dc_.abDevmode + (qx::engine::kDmAppModule - kDevmodeCopyFirst), app.data(), app.size() * 2);
        qx::SetClockForTests(std::chrono::sys_days{std::chrono::year{2026} / 12 / 14} + std::chrono::hours{9});
    }

    void TearDown() override { qx::SetClockForTests(std::nullopt); }

    static void Store(LPCWSTR name, const std::u16string& value)
    {
        PerPrinterErr error = PerPrinterOK;
        PerPUMP store(error);
        ASSERT_EQ(store.StoreStr(name, value.c_str()), PerPrinterOK);
    }

    Bytes LogBytes() const
    {
        std::ifstream file(directory_ / "QELTAFRC.log", std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // Has to match what SetUp puts into page_ and dc_. The application name is expected in
    // capitals although SetUp stores it in mixed case.
    qx::usage::UsagePageFacts ExpectedFacts(bool first) const
    {
        qx::usage::UsagePageFacts f;
        f.firstPageOfJob = first;
        f.application = "WORDPAD.EXE";
        f.osVersion = 3;
        f.nt5 = true;
        f.source = 7;
        f.portType = 1;
        f.duplex = 1;
        f.colorMode = 0x02;
        f.orientation = 1;
        f.paperSize = 9;
        f.quality = 1;
        // The third number is the weekday, 1 for Monday; the day of the month, 14, follows it.
        f.utc = {2026, 12, 1, 14, 9, 0, 0, 0};
        return f;
    }

    std::unique_ptr<CSPerPrinter> printer_;
    VPCapabilities* caps_ = nullptr;
    std::filesystem::path directory_;
    PUBLICPAGEDATA page_{};
    DeviceContext dc_{};
};

TEST_F(UsageLogTest, NewFileGetsHeaderThenOneRecordPerPage)
{
    qx::usage::UsageDotCounts counts;
    counts.planeCount = 1;
    counts.dots[0] = 4242;
    ASSERT_EQ(UsageLogWriteJob(&dc_, true, &counts), 1);
    // Null counts stand for a page that was not counted. The file is no longer empty, so no second
    // header is expected.
    ASSERT_EQ(UsageLogWriteJob(&dc_, false, nullptr), 1);

    const LPCWSTR driver = printer_->GetCStr(1);
    // The header names the driver by the printer's string 1, or by this text when that is null or
    // empty.
    const std::u16string driverName = driver != nullptr && driver[0] != u'\0' ? driver : u"UnknownPrinter";
    Bytes expected = qx::usage::UsageFileHeader(Narrow(driverName), "NoMagicString", "NoEmail");
    for (const Bytes& record : {qx::usage::UsagePageRecord(ExpectedFacts(true), &counts),
                                qx::usage::UsagePageRecord(ExpectedFacts(false), nullptr)}) {
        expected.insert(expected.end(), record.begin(), record.end());
    }
    EXPECT_EQ(LogBytes(), expected);

    struct stat info{};
    ASSERT_EQ(stat((directory_ / "QELTAFRC.log").c_str(), &info), 0);
    // The new file is open to its owner alone, from the 0600 in OpenForAppend.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    PerPrinterErr error = PerPrinterOK;
    PerPUMP store(error);
    WCHAR magic[64]{};
    // Writing the header also stored the default text as a setting.
    EXPECT_EQ(store.RetrieveStr(u"LogMagicString", magic, 64), PerPrinterOK);
    EXPECT_EQ(std::u16string(magic), u"NoMagicString");
}

TEST_F(UsageLogTest, ExistingFileGetsNoHeader)
{
    {
        std::ofstream file(directory_ / "QELTAFRC.log", std::ios::binary);
        // Any content will do, as only the size decides whether a header is written.
        file << "old";
    }
    ASSERT_EQ(UsageLogWriteJob(&dc_, true, nullptr), 1);
    Bytes expected{'o', 'l', 'd'};
    const Bytes record = qx::usage::UsagePageRecord(ExpectedFacts(true), nullptr);
    expected.insert(expected.end(), record.begin(), record.end());
    EXPECT_EQ(LogBytes(), expected);
}

TEST_F(UsageLogTest, RecordReachingTheLimitIsDropped)
{
    Store(u"LogFileSize", u"100");
    const size_t record = qx::usage::UsagePageRecord(ExpectedFacts(false), nullptr).size();
    // The limit of 100 is raised to 4096. A record that would bring the file to exactly 4096 bytes
    // is dropped, while one ending at 4095 is kept; the call returns 1 both times.
    for (const auto& [before, after] : {std::pair{4096 - record, 4096 - record}, {4095 - record, 4095}}) {
        {
            std::ofstream file(directory_ / "QELTAFRC.log", std::ios::binary | std::ios::trunc);
            file << std::string(before, 'x');
        }
        ASSERT_EQ(UsageLogWriteJob(&dc_, false, nullptr), 1);
        EXPECT_EQ(LogBytes().size(), after) << before;
    }
}

// Without a configured directory the log goes to the machine root's usage directory, whose
// name may hold any characters.
TEST_F(UsageLogTest, TheDefaultDirectoryUnderANonAsciiRootIsUsedAsItIs)
{
    const std::filesystem::path root = qx::MachineRoot() / "Pr\u00fcfger\u00e4t \u65e5\u672c";
    std::filesystem::create_directory(root);
    // The environment belongs to the whole process, so the old root is kept and put back before
    // the checks run.
    const std::string previous = qx::MachineRoot().string();
    setenv("QX_ROOT", root.c_str(), 1);
    const int written = UsageLogWriteJob(&dc_, true, nullptr);
    const bool exists = std::filesystem::exists(root / "usage" / "QELTAFRC.log");
    setenv("QX_ROOT", previous.c_str(), 1);
    EXPECT_EQ(written, 1);
    EXPECT_TRUE(exists);
}

// A record that cannot be appended (the file may not grow past its size here) is a failure,
// not a page logged, and leaves no part of itself behind.
TEST_F(UsageLogTest, ARecordThatCannotBeWrittenIsAFailure)
{
    {
        std::ofstream file(directory_ / "QELTAFRC.log", std::ios::binary);
        file << "old";
    }
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // The default action of SIGXFSZ would end the process; when it is ignored, write fails with an
    // error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit capped = previous;
    // Leaves room for 7 bytes after "old": a longer record is cut short, the next write fails, and
    // Append truncates the file back to 3 bytes. Only the soft limit is lowered, so it can be
    // raised again.
    capped.rlim_cur = 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &capped), 0);
    const int written = UsageLogWriteJob(&dc_, true, nullptr);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(LogBytes(), (Bytes{'o', 'l', 'd'}));
}

TEST_F(UsageLogTest, OverLongPathIsRefused)
{
    // The 260 characters of the last name alone exceed the 259 allowed for the whole path.
    Store(u"LogFileDir", Wide(directory_.string() + "/" + std::string(260, 'd')));
    EXPECT_EQ(UsageLogWriteJob(&dc_, true, nullptr), 0);
    EXPECT_TRUE(std::filesystem::is_empty(directory_));
}

TEST_F(UsageLogTest, NothingWithoutPageData)
{
    // Both a context without page data and a null context must be refused before a file is
    // created.
    dc_.pPageData = nullptr;
    EXPECT_EQ(UsageLogWriteJob(&dc_, true, nullptr), 0);
    EXPECT_EQ(UsageLogWriteJob(nullptr, true, nullptr), 0);
    EXPECT_TRUE(std::filesystem::is_empty(directory_));
}

TEST(UsageLogLimit, DefaultAndFloor)
{
    // Empty text, zero and text without digits give the default, 0x3C000 = 245760; 100 is lifted
    // to the floor, and values from 4096 up stand as they are.
    const std::pair<std::u16string, DWORD> cases[] = {
        {u"", 245760}, {u"0", 245760}, {u"abc", 245760}, {u"100", 4096}, {u"4096", 4096}, {u"500000", 500000}};
    for (const auto& [text, limit] : cases) {
        EXPECT_EQ(qx::usage::UsageLogLimit(text), limit) << Narrow(text);
    }
}

} // namespace
