// The store shared between processes: a writer killed mid-write, and processes
// reading and writing one another's values.
#include <chrono>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/store/process_test_blob.h"
#include "platform/store/registry.h"
#include "platform/store/schema.h"
#include "platform/win/machine_root.h"
#include "tests/support/machine_root.h"

extern char** environ;

namespace {

using namespace qx::store::test;

// The child, its standard output `output` where one is given.
pid_t Spawn(std::vector<std::string> args, int output = -1)
{
    args.insert(args.begin(), QX_STORE_CHILD);
    // These pointers lead into the strings of args, which must stay unchanged until posix_spawn
    // has returned; the null pushed last marks the end of the array.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate made on the child's standard output does not inherit close-on-exec, so a pipe
    // opened with O_CLOEXEC reaches the child there and nowhere else.
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, 0 on success, and may leave pid unset on
    // failure.
    const int failed = posix_spawn(&pid, QX_STORE_CHILD, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// Waits for the child and reaps it. An exit code comes back as 0 to 255; a death by signal gives
// -1, which the kill test counts on, and so does a failed wait.
int ExitStatus(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunChild(std::vector<std::string> args) { return ExitStatus(Spawn(std::move(args))); }

class ProcessTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                                  nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override { RegCloseKey(key_); }

    LONG ReadBlob(std::vector<BYTE>& blob)
    {
        // The 16 spare bytes let a value slightly longer than a blob come back with its real size,
        // which BlobIsWhole then refuses; an exact buffer would report ERROR_MORE_DATA instead.
        blob.assign(kBlobSize + 16, 0);
        DWORD size = static_cast<DWORD>(blob.size());
        LONG status = RegQueryValueExW(key_, u"Blob", nullptr, nullptr, blob.data(), &size);
        blob.resize(status == ERROR_SUCCESS ? size : 0);
        return status;
    }

    // Waits until the writer has told of `more` values committed, a byte each; false when it
    // ended first.
    static bool WaitForProgress(int told, int more)
    {
        // An interrupted read is tried again. A result of 0 means that no write end of the pipe is
        // open any more, which is how the writer's death shows.
        for (char committed = 0; more > 0;) {
            const ssize_t got = ::read(told, &committed, 1);
            if (got == 0 || (got < 0 && errno != EINTR))
                return false;
            if (got == 1)
                --more;
        }
        return true;
    }

    DWORD Number(const std::u16string& name)
    {
        DWORD value = 0;
        DWORD size = sizeof(value);
        if (RegQueryValueExW(key_, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS)
            return 0xFFFFFFFF;
        return value;
    }

    qx::test::ScopedMachineRoot root_;
    HKEY key_ = nullptr;
};

// Opens the database read-only and takes the first row of integrity_check, which is the single
// word ok when SQLite finds no damage. The statement is finalized before the close, since
// sqlite3_close refuses while one is outstanding; both calls accept null.
bool DatabaseIntact()
{
    sqlite3* db = nullptr;
    std::string file = (qx::MachineDirectory("store") / "machine.db").string();
    bool intact = false;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW)
            intact = std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return intact;
}

TEST_F(ProcessTest, WriterKilledMidWriteLeavesOnlyWholeValues)
{
    DWORD last = 0;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        int told[2] = {-1, -1};
        ASSERT_EQ(::pipe2(told, O_CLOEXEC), 0);
        // The parent's copy of the write end is closed straight after the spawn; were it left
        // open, WaitForProgress would block forever on a writer that died early.
        pid_t writer = Spawn({"loop"}, told[1]);
        ::close(told[1]);
        ASSERT_GT(writer, 0);
        // Kept in a variable and asserted only after the writer is killed and reaped and the pipe
        // closed, so a round without progress leaves neither a process nor a descriptor behind.
        const bool progressed = WaitForProgress(told[0], 3);
        // Vary the moment of the kill so that it lands at different points of a write: whole
        // values are kept wherever it lands.
        std::this_thread::sleep_for(std::chrono::microseconds(700 * round));
        kill(writer, SIGKILL);
        EXPECT_EQ(ExitStatus(writer), -1);
        ::close(told[0]);
        ASSERT_TRUE(progressed) << "the writer ended before it committed three values";

        std::vector<BYTE> blob;
        ASSERT_EQ(ReadBlob(blob), ERROR_SUCCESS);
        EXPECT_TRUE(BlobIsWhole(blob));
        // At least 3 more, because further writes may commit between the third byte and the kill:
        // after a round that ended at 5, the next must reach 8.
        EXPECT_GE(BlobCounter(blob), last + 3);
        last = BlobCounter(blob);
    }
    EXPECT_TRUE(DatabaseIntact());

    // The store must still take a write after four killed writers; a lock or half-done transaction
    // left by them would show here.
    std::vector<BYTE> next(kBlobSize);
    FillBlob(next, last + 1);
    ASSERT_EQ(RegSetValueExW(key_, u"Blob", 0, REG_BINARY, next.data(), static_cast<DWORD>(next.size())),
              ERROR_SUCCESS);
    std::vector<BYTE> blob;
    ASSERT_EQ(ReadBlob(blob), ERROR_SUCCESS);
    EXPECT_EQ(blob, next);
}

TEST_F(ProcessTest, ProcessesSeeEachOthersWrites)
{
    DWORD seven = 7;
    ASSERT_EQ(RegSetValueExW(key_, u"FromParent", 0, REG_DWORD, reinterpret_cast<BYTE*>(&seven), sizeof(seven)),
              ERROR_SUCCESS);
    // The child's exit code carries the number it read, so values fetched this way must stay
    // within 0 to 255. The names differ in case from those written, which checks the case-blind
    // match as well.
    EXPECT_EQ(RunChild({"get", "fromparent"}), 7);
    EXPECT_EQ(RunChild({"set", "FromChild", "42"}), 0);
    EXPECT_EQ(Number(u"FROMCHILD"), 42u);
}

// A process that opens the store while another holds a write transaction reads at once: opening
// a store that has its tables takes no write lock.
TEST_F(ProcessTest, AStoreOpensAndReadsWhileAnotherProcessWrites)
{
    DWORD seven = 7;
    ASSERT_EQ(RegSetValueExW(key_, u"Before", 0, REG_DWORD, reinterpret_cast<BYTE*>(&seven), sizeof(seven)),
              ERROR_SUCCESS);
    sqlite3* writer = nullptr;
    const std::string file = (qx::MachineDirectory("store") / "machine.db").string();
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once. The bytes 09 00 00 00 are 9 as a little-endian
    // DWORD, so a child that saw the uncommitted update would return 9 and not 7.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; UPDATE reg_value SET data = x'09000000' WHERE fold = 'BEFORE'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(RunChild({"get", "before"}), 7) << "the committed value, while the write is still open";
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
}

// A store a later version of the driver has stamped is opened as it is: its stamp is never
// taken back to this version's, which would have the later version take its tables for missing.
TEST_F(ProcessTest, AStoreOfALaterVersionKeepsItsVersion)
{
    DWORD seven = 7;
    ASSERT_EQ(RegSetValueExW(key_, u"Before", 0, REG_DWORD, reinterpret_cast<BYTE*>(&seven), sizeof(seven)),
              ERROR_SUCCESS);
    const int64_t later = qx::store::db::kSchemaVersion + 1;
    sqlite3* store = nullptr;
    const std::string file = (qx::MachineDirectory("store") / "machine.db").string();
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &store, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const std::string stamp = "PRAGMA user_version = " + std::to_string(later);
    ASSERT_EQ(sqlite3_exec(store, stamp.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(RunChild({"get", "before"}), 7);
    sqlite3_stmt* version = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(store, "PRAGMA user_version", -1, &version, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(version), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(version, 0), later);
    sqlite3_finalize(version);
    sqlite3_close(store);
}

// Three processes write 150 values each to the same key at once: the two children under a and b,
// this one under c.
TEST_F(ProcessTest, ConcurrentWritersAllLand)
{
    constexpr int kCount = 150;
    pid_t first = Spawn({"many", "a", std::to_string(kCount)});
    pid_t second = Spawn({"many", "b", std::to_string(kCount)});
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    for (DWORD i = 0; i < kCount; ++i) {
        std::string number = std::to_string(i);
        std::u16string name = u"c" + std::u16string(number.begin(), number.end());
        ASSERT_EQ(RegSetValueExW(key_, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&i), sizeof(i)),
                  ERROR_SUCCESS);
    }
    // Waiting for both children first makes sure their writes are finished before the reading back
    // begins.
    EXPECT_EQ(ExitStatus(first), 0);
    EXPECT_EQ(ExitStatus(second), 0);
    for (int i = 0; i < kCount; ++i) {
        std::string number = std::to_string(i);
        std::u16string suffix(number.begin(), number.end());
        EXPECT_EQ(Number(u"a" + suffix), static_cast<DWORD>(i));
        EXPECT_EQ(Number(u"b" + suffix), static_cast<DWORD>(i));
    }
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    // 150 from each writer makes 450; the total also catches values under unexpected names, and
    // needs a key that starts empty.
    EXPECT_EQ(values, 3u * kCount);
}

} // namespace
