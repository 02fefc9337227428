/*
 * Drives the event log through its C functions and checks the outcome with ReadEventLog. The
 * expected record counts rely on each test starting with an empty log, which is why the fixture
 * holds a machine root.
 */
#include "platform/store/eventlog.h"

#include <gtest/gtest.h>

#include "platform/win/last_error.h"
#include "tests/support/machine_root.h"

namespace {

using qx::store::ReadEventLog;

class EventLogTest : public testing::Test {
protected:
    // The framework builds a new fixture for each test, so this root is set up before the body
    // runs and released after it.
    qx::test::ScopedMachineRoot root_;
};

TEST_F(EventLogTest, ReportedEventsReadBackInOrder)
{
    HANDLE source = RegisterEventSourceW(nullptr, u"QX7 Series");
    ASSERT_NE(source, nullptr);
    // The empty second string has to come back as a string of its own, though it is packed as a
    // lone terminator.
    LPCWSTR strings[] = {u"Paper jam", u""};
    // The zero byte at the end shows that the data is kept by its length and not cut at a zero.
    BYTE raw[] = {0xDE, 0xAD, 0x00};
    ASSERT_TRUE(ReportEventW(source, EVENTLOG_ERROR_TYPE, 0, 0x15007A48, nullptr, 2, sizeof(raw), strings, raw));
    ASSERT_TRUE(ReportEventW(source, EVENTLOG_WARNING_TYPE, 3, 7, nullptr, 0, 0, nullptr, nullptr));
    // Reading after the source is gone shows that records do not depend on the handle that wrote
    // them.
    ASSERT_TRUE(DeregisterEventSource(source));

    auto log = ReadEventLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].source, u"QX7 Series");
    EXPECT_EQ(log[0].type, EVENTLOG_ERROR_TYPE);
    EXPECT_EQ(log[0].category, 0);
    EXPECT_EQ(log[0].eventId, 0x15007A48u);
    EXPECT_EQ(log[0].strings, (std::vector<std::u16string> {u"Paper jam", u""}));
    EXPECT_EQ(log[0].data, (std::vector<BYTE> {0xDE, 0xAD, 0x00}));
    EXPECT_GT(log[0].time, 0);
    EXPECT_EQ(log[1].type, EVENTLOG_WARNING_TYPE);
    EXPECT_EQ(log[1].category, 3);
    EXPECT_TRUE(log[1].strings.empty());
    EXPECT_TRUE(log[1].data.empty());
}

TEST_F(EventLogTest, BadCallsFailWithTheirError)
{
    EXPECT_EQ(RegisterEventSourceW(nullptr, u""), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(RegisterEventSourceW(u"\\\\elsewhere", u"QX7"), nullptr);

    HANDLE source = RegisterEventSourceW(nullptr, u"QX7");
    ASSERT_NE(source, nullptr);
    LPCWSTR missing[] = {nullptr};
    EXPECT_FALSE(ReportEventW(source, EVENTLOG_ERROR_TYPE, 0, 1, nullptr, 1, 0, missing, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Claims four bytes of data but passes no buffer.
    EXPECT_FALSE(ReportEventW(source, EVENTLOG_ERROR_TYPE, 0, 1, nullptr, 0, 4, nullptr, nullptr));
    ASSERT_TRUE(DeregisterEventSource(source));

    // The arguments are valid this time, so the refusal can come only from the closed handle.
    EXPECT_FALSE(ReportEventW(source, EVENTLOG_ERROR_TYPE, 0, 1, nullptr, 0, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(DeregisterEventSource(source));
    // None of the refused reports above may have left a record.
    EXPECT_TRUE(ReadEventLog().empty());
}

} // namespace
