// A failed page is told in words: each cause the driver can leave as its last error.
#include "tools/qxprint/telling/job_failure.h"

#include <gtest/gtest.h>

#include "inc/backend_failure.h"
#include "platform/store/eventlog.h"
#include "platform/win/last_error.h"
#include "tests/support/machine_root.h"

namespace {

// Covers each way to an answer: fixed words for a system code, a back-end status with words, one
// without (-16), and the system's own text. ERROR_WRITE_FAULT has no case of its own in
// FailureInWords, so its general words show that no system text was found for it.
TEST(JobFailure, EachCauseInWords)
{
    struct Case {
        DWORD lastError;
        const char* words;
    };
    const Case cases[] = {
        {ERROR_DISK_FULL, "the disk is full"},
        {ERROR_CANCELLED, "the job was cancelled"},
        {BackEndFailureCode(-6), "the job was cancelled"},
        {BackEndFailureCode(-4), "the page does not fit the paper"},
        {BackEndFailureCode(-1600), "the media cannot print at this quality"},
        {BackEndFailureCode(-1500), "the media cannot print at this quality"},
        {BackEndFailureCode(-3), "the computer ran out of memory"},
        {BackEndFailureCode(-16), "the driver could not print it"},
        {ERROR_WRITE_FAULT, "the driver could not print it"},
        {ERROR_ACCESS_DENIED, "access is denied"},
        {ERROR_INVALID_PRINTER_NAME, "the printer name is invalid"},
    };
    // The code is printed on a mismatch, since the loop alone would not tell which case failed.
    for (const Case& c : cases)
        EXPECT_EQ(qx::print::FailureInWords(c.lastError), c.words) << c.lastError;
}

TEST(JobFailure, APageFailureNamesThePageAndLogsTheCode)
{
    // Has to stand before the failure is logged and last until the log is read. The count of
    // exactly one below relies on a log with no earlier entries.
    qx::test::ScopedMachineRoot root;
    const std::string line = qx::print::PageFailure(3, BackEndFailureCode(-4));
    EXPECT_EQ(line, "page 3 did not print: the page does not fit the paper");
    const auto log = qx::store::ReadEventLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].source, u"qxprint");
    EXPECT_EQ(log[0].type, EVENTLOG_ERROR_TYPE);
    // The id is the whole code as passed in, not the bare status -4.
    EXPECT_EQ(log[0].eventId, BackEndFailureCode(-4));
    ASSERT_EQ(log[0].strings.size(), 1u);
    EXPECT_EQ(log[0].strings[0], u"page 3 did not print: the page does not fit the paper");
}

} // namespace
