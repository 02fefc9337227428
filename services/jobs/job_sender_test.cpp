// Sending raw jobs through the spooler, with the spooler's write behaviour set to reach
// each way a send can fail.
#include "services/jobs/job_sender.h"

#include <gtest/gtest.h>

#include "platform/spool/spool_admin.h"
#include "platform/win/machine_root.h"
#include "services/testing/service_test_support.h"

namespace {

using namespace qx::services::test;

class SenderTest : public testing::Test {
protected:
    void SetUp() override { jobs = AddPrinter(kQx7, kQx7); }
    // The write behaviour outlives a test, so it is put back here to keep a limit or failure out
    // of the next one.
    void TearDown() override { qx::spool::SetWriteBehaviourForTests({}); }

    std::filesystem::path jobs;
};

// Small limits per call force WriteAll to loop and to resume at the right offset; comparing whole
// jobs would show a repeated or skipped byte.
TEST_F(SenderTest, AJobArrivesWholeEvenInShortWrites)
{
    const Bytes job129 = StoredJob(129);
    // An empty job would make each send return 0 and hide what is tested.
    ASSERT_FALSE(job129.empty());
    for (const DWORD perCall : {0u, 1000u, 7u}) {
        qx::spool::SetWriteBehaviourForTests({.maxBytesPerCall = perCall});
        EXPECT_EQ(SendJobResource(kQx7, 129), 1) << perCall;
    }
    const std::vector<Bytes> sent = JobsIn(jobs);
    ASSERT_EQ(sent.size(), 3u);
    for (const Bytes& job : sent)
        EXPECT_EQ(job, job129);
    const BYTE bytes[] = {1, 2, 3};
    // The limit of 7 bytes is still in force, but 3 bytes fit into one write.
    EXPECT_EQ(SendJobBuffer(kQx7, bytes, 3), 1);
    EXPECT_EQ(JobsIn(jobs).back(), Bytes(bytes, bytes + 3));
}

// The number of write calls shows where each send stopped, which the return value of 0 alone does
// not. The exact counts also rely on SetWriteBehaviourForTests starting the count again for each
// case.
TEST_F(SenderTest, AFailedSendLeavesNoJob)
{
    struct Case {
        const char* what;
        const char* printer;
        UINT job;
        qx::spool::WriteBehaviour behaviour;
        DWORD writeCalls;
    };
    // In the third case two calls take 200 bytes and the third fails, so the job list is empty
    // only if the part already taken is discarded. In the fourth the job is marked as being
    // deleted at the second call, and no third call may follow.
    const Case cases[] = {
        {"unknown printer", "KV Nowhere", 129, {}, 0},
        {"failed first write", kQx7, 129, {.failCall = 1}, 1},
        {"failed later write", kQx7, 129, {.maxBytesPerCall = 100, .failCall = 3}, 3},
        {"job deleted while sending", kQx7, 140,
         {.maxBytesPerCall = 1000, .markCall = 2, .markStatus = JOB_STATUS_DELETING}, 2},
        {"stored job missing: the printer is not even opened", kQx7, 133, {}, 0},
    };
    for (const Case& c : cases) {
        qx::spool::SetWriteBehaviourForTests(c.behaviour);
        EXPECT_EQ(SendJobResource(c.printer, c.job), 0) << c.what;
        EXPECT_EQ(qx::spool::WriteCallsForTests(), c.writeCalls) << c.what;
        EXPECT_TRUE(JobsIn(jobs).empty()) << c.what;
    }
    // A null buffer is turned away before Send, whatever the count.
    EXPECT_EQ(SendJobBuffer(kQx7, nullptr, 10), 0);
}

TEST_F(SenderTest, ARefusedDocumentSendsNothing)
{
    // The printer is added with an output path in a directory that does not exist, so the failure
    // lies in the document and not in the printer's name.
    const auto unreachable = qx::MachineRoot() / "no-such-directory" / "out.prn";
    ASSERT_EQ(qx::spool::AddPrinter(u"KV Unreachable", u"KV QX7 Series Printer", unreachable.u16string(),
                                    PRINTER_ATTRIBUTE_LOCAL),
              ERROR_SUCCESS);
    qx::spool::SetWriteBehaviourForTests({});
    EXPECT_EQ(SendJobResource("KV Unreachable", 129), 0);
    // No write call means that Send gave up before it reached WriteAll.
    EXPECT_EQ(qx::spool::WriteCallsForTests(), 0u);
    EXPECT_FALSE(std::filesystem::exists(unreachable));
}

TEST(DocumentDataType, RawOnlyOnTheNtFamily)
{
    // Made into a string so that the text is compared and not the pointer.
    EXPECT_EQ(std::u16string(qx::services::DocumentDataType(CSOSWinNT)), u"RAW");
    EXPECT_EQ(qx::services::DocumentDataType(CSOSWin9x), nullptr);
    EXPECT_EQ(qx::services::DocumentDataType(CSOSWin32s), nullptr);
}

} // namespace
