/*
 * Checks the handle table through small fake objects of three kinds, inserted into the real
 * process-wide table. The tests follow a handle from Insert through typed Find to CloseHandle or
 * Remove, and look at both the result and the last error. Because the table is shared, they
 * compare handles with each other and do not expect particular values.
 */
#include "platform/win/handle_table.h"

#include "platform/win/last_error.h"

#include <gtest/gtest.h>

namespace {

// Counts its closes in an int owned by the test, which must outlive the object. With
// `closeSucceeds` false it sets an error of its own, so a test can tell a failed Close from an
// unknown handle.
class FakeFile final : public qx::HandleObject {
public:
    static constexpr qx::HandleKind kKind = qx::HandleKind::File;
    FakeFile(int& closes, bool closeSucceeds) : closes_(closes), closeSucceeds_(closeSucceeds) {}
    qx::HandleKind Kind() const override { return kKind; }
    bool Close() override
    {
        ++closes_;
        if (!closeSucceeds_)
            SetLastError(ERROR_WRITE_FAULT);
        return closeSucceeds_;
    }

private:
    int& closes_;
    bool closeSucceeds_;
};

// Overrides nothing but the kind, so it shows the default Wait and Close of HandleObject.
class FakeEvent final : public qx::HandleObject {
public:
    static constexpr qx::HandleKind kKind = qx::HandleKind::Event;
    qx::HandleKind Kind() const override { return kKind; }
};

TEST(HandleTable, CloseHandleClosesAnyKindOnceAndStaleHandlesFail)
{
    int closes = 0;
    qx::HandleTable& table = qx::HandleTable::Instance();
    HANDLE file = table.Insert(std::make_shared<FakeFile>(closes, true));
    HANDLE other = table.Insert(std::make_shared<FakeFile>(closes, true));
    EXPECT_NE(file, other);
    EXPECT_NE(table.Find<FakeFile>(file), nullptr);
    EXPECT_EQ(table.Find<FakeEvent>(file), nullptr);  // the kind must match

    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(closes, 1);
    // The second close finds no entry, so Close does not run again and the count stays at 1.
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(table.Find(file), nullptr);

    HANDLE next = table.Insert(std::make_shared<FakeFile>(closes, true));
    EXPECT_NE(next, file);  // values are not reused
    EXPECT_TRUE(CloseHandle(next));
    EXPECT_TRUE(CloseHandle(other));
}

TEST(HandleTable, FailedCloseIsReportedAndTheHandleIsGone)
{
    int closes = 0;
    HANDLE file = qx::HandleTable::Instance().Insert(std::make_shared<FakeFile>(closes, false));
    EXPECT_FALSE(CloseHandle(file));
    // The error set inside Close must survive CloseHandle, which adds ERROR_INVALID_HANDLE only
    // when no object was found.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_WRITE_FAULT));
    EXPECT_EQ(qx::HandleTable::Instance().Find(file), nullptr);
}

class FakeKey final : public qx::HandleObject {
public:
    static constexpr qx::HandleKind kKind = qx::HandleKind::RegistryKey;
    qx::HandleKind Kind() const override { return kKind; }
};

TEST(HandleTable, HandlesWithACloseCallOfTheirOwnAreNotClosedByCloseHandle)
{
    qx::HandleTable& table = qx::HandleTable::Instance();
    HANDLE key = table.Insert(std::make_shared<FakeKey>());
    EXPECT_FALSE(CloseHandle(key));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // Removing with the wrong kind must leave the entry in place; the typed Find on the next line
    // proves it did.
    EXPECT_EQ(table.Remove<FakeEvent>(key), nullptr);
    EXPECT_NE(table.Find<FakeKey>(key), nullptr);
    EXPECT_NE(table.Remove<FakeKey>(key), nullptr);
    EXPECT_EQ(table.Find(key), nullptr);
}

TEST(HandleTable, InvalidAndPseudoHandles)
{
    EXPECT_FALSE(CloseHandle(nullptr));
    // The table would give out 0x1234 as its 142nd value (0x1000 + 141 * 4), so this holds while
    // fewer handles have been inserted in the process.
    EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(0x1234)));
    EXPECT_TRUE(CloseHandle(qx::CurrentProcessPseudoHandle()));
    EXPECT_TRUE(CloseHandle(qx::CurrentThreadPseudoHandle()));
    FakeEvent notWaitable;
    // Called on the object directly, without a handle: the default Wait fails at once whatever the
    // timeout.
    EXPECT_EQ(notWaitable.Wait(0), WAIT_FAILED);
}

} // namespace
