/*
 * Drives DataCommPath against a spooler that stores a job's bytes in a file, so what went out, and
 * in which order, can be compared exactly. The base fixture opens the printer, starts a job and
 * hands its handle to a path, and the job is ended before its file is read. Spooler faults are set
 * through a global test hook that the teardown resets. A derived fixture adds a device context and
 * a cancel word, so that the path's cancel poll has something to find.
 */
#include "engine/winnt/ntdcomm.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <numeric>
#include <vector>

#include "engine/engine_test_support.h"
#include "inc/device_context.h"
#include "inc/vp_cap.h"
#include "inc/vp_registry.h"
#include "platform/spool/spool_admin.h"
#include "platform/spool/winspool.h"

namespace {

using namespace qx::engine::test;
using JobBytes = std::vector<BYTE>;

constexpr char16_t kPrinter[] = u"Path QX7";

// Empty for a job without a file as well as for a job without bytes.
JobBytes ReadJob(DWORD jobId)
{
    const auto path = qx::spool::JobFilePath(jobId);
    if (!path) {
        return {};
    }
    std::ifstream file(*path, std::ios::binary);
    return JobBytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Values wrap after 255. Different start values let a comparison notice blocks that were swapped
// or repeated.
JobBytes Ascending(size_t length, BYTE first = 0)
{
    JobBytes bytes(length);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// A spool job opened the way the graphics back end opens one, handed to a path.
class DataCommPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallPrinter(kPrinter, kQx7Model);
        printer_ = OpenPrinter(kPrinter);
        ASSERT_EQ(VPCapabilities::VPCapGetPointer(caps_, *printer_), 0);
        ASSERT_TRUE(OpenPrinterW(kPrinter, &handle_, nullptr));
        ASSERT_NO_FATAL_FAILURE(StartDocument());
    }

    void StartDocument()
    {
        WCHAR doc[] = u"job";
        WCHAR type[] = u"RAW";
        DOC_INFO_1W info{doc, nullptr, type};
        jobId_ = StartDocPrinterW(handle_, 1, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(jobId_, 0u);
    }

    void TearDown() override
    {
        // The behaviour is shared with later tests, so it goes back to the default even when a
        // test stopped early.
        qx::spool::SetWriteBehaviourForTests({});
        if (handle_ != nullptr) {
            ClosePrinter(handle_);
        }
    }

    std::unique_ptr<DataCommPath> OpenedPath()
    {
        LONG status = 1;
        auto path = std::make_unique<DataCommPath>(handle_, caps_, jobId_, &status, nullptr, 1);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(path->OpenPath(), 0);
        return path;
    }

    // The path does not own this job, so the test ends it. Call this after ClosePath, or buffered
    // bytes are missing from the file.
    JobBytes FinishJob()
    {
        EndDocPrinter(handle_);
        return ReadJob(jobId_);
    }

    std::unique_ptr<CSPerPrinter> printer_;
    VPCapabilities* caps_ = nullptr;
    HANDLE handle_ = nullptr;
    DWORD jobId_ = 0;
};

TEST_F(DataCommPathTest, GathersWritesAndKeepsTheirOrderAcrossFlushesAndDirectWrites)
{
    auto path = OpenedPath();
    const JobBytes small = Ascending(100, 1);
    // 100 + 16284 bytes fill the 16384-byte buffer to the last byte, and 16394 can never fit, so
    // the third write flushes and then goes out directly.
    const JobBytes fill = Ascending(kPathBufferSize - 100, 7);
    const JobBytes large = Ascending(kPathBufferSize + 10, 3);
    size_t written = 0;
    ASSERT_EQ(path->WritePath(nullptr, small.data(), small.size(), &written), 0);
    EXPECT_EQ(written, small.size());
    ASSERT_EQ(path->WritePath(nullptr, fill.data(), fill.size(), nullptr), 0);
    EXPECT_EQ(path->OutputBufferFreeSpace(), 0u); // exactly the free space: no flush yet
    ASSERT_EQ(path->WritePath(nullptr, large.data(), large.size(), nullptr), 0);
    ASSERT_EQ(path->WritePath(nullptr, small.data(), small.size(), nullptr), 0);
    ASSERT_EQ(path->ClosePath(nullptr), 0);

    JobBytes expected = small;
    expected.insert(expected.end(), fill.begin(), fill.end());
    expected.insert(expected.end(), large.begin(), large.end());
    expected.insert(expected.end(), small.begin(), small.end());
    EXPECT_EQ(FinishJob(), expected);
}

TEST_F(DataCommPathTest, PartialAcceptsAreRetriedInOrderBeforeADirectWrite)
{
    // The 5000 buffered bytes need 5 calls. The 32768 that follow need 33, the last with 768, and
    // may start only after the buffer is empty.
    qx::spool::SetWriteBehaviourForTests({.maxBytesPerCall = 1000});
    auto path = OpenedPath();
    const JobBytes first = Ascending(5000, 11);
    const JobBytes large = Ascending(kPathBufferSize * 2, 5);
    ASSERT_EQ(path->WritePath(nullptr, first.data(), first.size(), nullptr), 0);
    ASSERT_EQ(path->WritePath(nullptr, large.data(), large.size(), nullptr), 0);
    ASSERT_EQ(path->ClosePath(nullptr), 0);
    JobBytes expected = first;
    expected.insert(expected.end(), large.begin(), large.end());
    EXPECT_EQ(FinishJob(), expected);
}

// A cancel or abort reported by the spooler drains the bytes: the write counts as done and the
// job goes on to the next write (the job's cancel state ends it). Any other spooler failure
// drops the buffer and ends in a cancel. The first spooler call (the flush of the buffered
// bytes) fails; the job file shows what went out after it.
TEST_F(DataCommPathTest, SpoolerCancelErrorsDrainAndOtherErrorsEndInCancel)
{
    struct Case {
        DWORD error;
        LONG expected;
    };
    const JobBytes buffered = Ascending(100, 1);
    // One byte more than the whole buffer, so this write forces a flush and, if that succeeds, a
    // direct write.
    const JobBytes direct = Ascending(kPathBufferSize + 1, 9);
    const JobBytes tail = {0x1B, 'E'};
    for (const Case c : {Case{ERROR_CANCELLED, 0}, Case{ERROR_PRINT_CANCELLED, 0}, Case{ERROR_OPERATION_ABORTED, 0},
                         Case{ERROR_WRITE_FAULT, -6}}) {
        SCOPED_TRACE(c.error);
        auto path = OpenedPath();
        ASSERT_EQ(path->WritePath(nullptr, buffered.data(), buffered.size(), nullptr), 0);
        // Set after the first write, which only fills the buffer and makes no spooler call.
        qx::spool::SetWriteBehaviourForTests({.failCall = 1, .failError = c.error});
        size_t written = 0;
        EXPECT_EQ(path->WritePath(nullptr, direct.data(), direct.size(), &written), c.expected);
        EXPECT_EQ(written, c.expected == 0 ? direct.size() : 0u);
        EXPECT_EQ(path->DataInOutputBuffer(), 0);
        qx::spool::SetWriteBehaviourForTests({});
        // The path still takes data after either outcome, because an abort leaves it started.
        ASSERT_EQ(path->WritePath(nullptr, tail.data(), tail.size(), nullptr), 0);
        ASSERT_EQ(path->ClosePath(nullptr), 0);
        // The 100 buffered bytes are missing in each case: drained after a cancel error, dropped
        // by the abort otherwise.
        JobBytes expected = c.expected == 0 ? direct : JobBytes{};
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(FinishJob(), expected);
        // The handle stays open, so the next round needs a new job on it.
        ASSERT_NO_FATAL_FAILURE(StartDocument());
    }
}

// A path whose job is cancelled once 100 bytes have gone into its buffer; the job's cancel
// word lives with the printer's virtual printer, and is cleared again at the end.
class CancelledJobTest : public DataCommPathTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DataCommPathTest::SetUp());
        // Registered first, because a cancel word can be set only for a registered printer.
        ASSERT_EQ(VPGetPointer(printer_.get(), &vp_), 0);
        dc_.pPrinter = printer_.get();
        path_ = OpenedPath();
        // 100 bytes fit in the buffer, so this write neither calls the spooler nor polls for
        // cancel.
        ASSERT_EQ(path_->WritePath(&dc_, before_.data(), before_.size(), nullptr), 0);
        ASSERT_EQ(JvxSetCancelState(printer_.get(), 0, 1), 0);
    }

    void TearDown() override
    {
        if (vp_ != nullptr) {
            // Cleared while the virtual printer is still registered, since an unregistered printer
            // has no word to clear.
            EXPECT_EQ(JvxSetCancelState(printer_.get(), 0, 0), 0);
            EXPECT_EQ(VPDestroy(vp_), 0);
        }
        // The path goes before the base teardown closes the handle it was given.
        path_.reset();
        DataCommPathTest::TearDown();
    }

    VirtualPrinter* vp_ = nullptr;
    DeviceContext dc_{};
    std::unique_ptr<DataCommPath> path_;
    const JobBytes before_ = Ascending(100, 1);
};

TEST_F(CancelledJobTest, StopsBeforeItsNextSpoolerCallAndTheAbortedPathWritesOn)
{
    const JobBytes direct = Ascending(kPathBufferSize + 1, 2);
    const JobBytes after = Ascending(50, 9);
    size_t written = 0;
    // The flush polls before its first spooler call, so neither the 100 buffered bytes nor the
    // 16385 new ones go out.
    EXPECT_EQ(path_->WritePath(&dc_, direct.data(), direct.size(), &written), kJobCancelled);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(path_->DataInOutputBuffer(), 0);
    // The cancel word is still 1, but an aborted path does not poll, so these 50 bytes reach the
    // job.
    ASSERT_EQ(path_->WritePath(&dc_, after.data(), after.size(), nullptr), 0);
    EXPECT_EQ(path_->SendBufferedData(&dc_), 0);
    ASSERT_EQ(path_->ClosePath(&dc_), 0);
    EXPECT_EQ(FinishJob(), after);
}

TEST_F(CancelledJobTest, AFlushDropsTheBufferedBytes)
{
    EXPECT_EQ(path_->SendBufferedData(&dc_), kJobCancelled);
    EXPECT_EQ(path_->DataInOutputBuffer(), 0);
    ASSERT_EQ(path_->ClosePath(&dc_), 0);
    EXPECT_EQ(FinishJob(), JobBytes{});
}

TEST_F(DataCommPathTest, WritesNeedAStartedPathAndEmptyWritesChangeNothing)
{
    LONG status = 1;
    DataCommPath path(handle_, caps_, jobId_, &status, nullptr, 0);
    ASSERT_EQ(status, 0);
    const BYTE byte = 1;
    // 77 shows that an empty write leaves the value alone, even before the path is opened.
    size_t written = 77;
    EXPECT_EQ(path.WritePath(nullptr, &byte, 0, &written), 0);
    EXPECT_EQ(written, 77u);
    EXPECT_EQ(path.WritePath(nullptr, &byte, 1, &written), kPathNotStarted);
    ASSERT_EQ(path.OpenPath(), 0);
    ASSERT_EQ(path.WritePath(nullptr, &byte, 1, nullptr), 0);
    // Drops the one buffered byte, so ClosePath has nothing to send and the job file stays empty.
    path.AbortPath();
    ASSERT_EQ(path.ClosePath(nullptr), 0);
    EXPECT_EQ(path.WritePath(nullptr, &byte, 1, nullptr), kPathNotStarted);
    size_t read = 5;
    EXPECT_EQ(path.ReadPath(nullptr, 0, &read), 0);
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(FinishJob().empty());
}

TEST_F(DataCommPathTest, WithoutAHandleOpensItsOwnRawJob)
{
    const DWORD probeJob = jobId_;
    FinishJob();
    LONG status = 1;
    auto path = std::make_unique<DataCommPath>(nullptr, caps_, 0, &status, kPrinter, 0);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(path->OpenPath(), 0);
    const JobBytes data = Ascending(300);
    ASSERT_EQ(path->WritePath(nullptr, data.data(), data.size(), nullptr), 0);
    ASSERT_EQ(path->ClosePath(nullptr), 0);
    // Only the destructor ends the document and closes the printer; ClosePath flushes and marks
    // the path stopped.
    path.reset();

    const DWORD ownJob = probeJob + 1; // jobs are numbered in order
    EXPECT_EQ(ReadJob(ownJob), data);
    BYTE buffer[1024];
    DWORD needed = 0;
    ASSERT_TRUE(GetJobW(handle_, ownJob, 1, buffer, sizeof buffer, &needed));
    const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer);
    EXPECT_EQ(std::u16string(info->pDocument), u"Raw Job");
    EXPECT_EQ(std::u16string(info->pDatatype), u"RAW");
}

TEST_F(DataCommPathTest, NoHandleAndNoPrinterOrAnUnknownPrinterIsRefused)
{
    LONG status = 0;
    DataCommPath none(nullptr, caps_, 0, &status, nullptr, 0);
    EXPECT_EQ(status, kPathUnavailable);
    DataCommPath unknown(nullptr, caps_, 0, &status, u"No such printer", 0);
    EXPECT_EQ(status, kPathUnavailable);
    // OpenPath does not look at the constructor's result, so it succeeds; the missing buffer is
    // what refuses the write.
    EXPECT_EQ(unknown.OpenPath(), 0);
    const BYTE byte = 1;
    EXPECT_EQ(unknown.WritePath(nullptr, &byte, 1, nullptr), kPathNotStarted);
}

} // namespace
