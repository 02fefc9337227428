#include "platform/store/database.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <unordered_map>

#include "platform/store/schema.h"
#include "platform/win/last_error.h"
#include "platform/win/machine_root.h"

namespace qx::store::db {
namespace {

// Another process may hold the write lock for a while (a long transaction or a crash
// being recovered); waiting this long before giving up keeps every writer in line.
constexpr int kBusyTimeoutMs = 10000;

[[noreturn]] void Fail(sqlite3* db, int code)
{
    throw DbError(code, db ? sqlite3_errmsg(db) : sqlite3_errstr(code), db ? sqlite3_system_errno(db) : 0);
}

// What a failed transaction gives its caller.
LONG FailureStatus(const DbError& error)
{
    return error.ForWantOfRoom() ? ERROR_DISK_FULL : ERROR_REGISTRY_IO_FAILED;
}

void Check(sqlite3* db, int code)
{
    if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE)
        Fail(db, code);
}

void Exec(sqlite3* db, const char* sql)
{
    Check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

struct Connection {
    sqlite3* db = nullptr;
    std::string root;
    pid_t pid = 0;
    std::unordered_map<const char*, sqlite3_stmt*> statements;

    void Close()
    {
        for (auto& [sql, stmt] : statements)
            sqlite3_finalize(stmt);
        statements.clear();
        sqlite3_close(db);
        db = nullptr;
    }
};

Connection& Current()
{
    static Connection connection;
    return connection;
}

std::mutex& ConnectionMutex()
{
    static std::mutex mutex;
    return mutex;
}

int64_t SchemaVersion(sqlite3* db)
{
    sqlite3_stmt* raw = nullptr;
    Check(db, sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &raw, nullptr));
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, &sqlite3_finalize);
    const int rc = sqlite3_step(raw);
    Check(db, rc);
    return rc == SQLITE_ROW ? sqlite3_column_int64(raw, 0) : 0;
}

// Makes the tables a store lacks and stamps their version, under the write lock; a store that
// has them (stamped with this version or a later one's) is opened without it, so opening never
// waits for another process's write.
void CreateSchema(sqlite3* db)
{
    Exec(db, "BEGIN IMMEDIATE");
    const std::string stamp = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
    int rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, stamp.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        Fail(db, rc);
    }
    Exec(db, "COMMIT");
}

// Turning a new store to write-ahead logging takes its exclusive lock without the busy handler's
// wait, so of two processes opening it first at the same moment one is told it is locked; it
// waits for the other's change as for any writer. The mode stays with the file.
void UseWriteAheadLog(sqlite3* db)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        const int rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline)
            return Check(db, rc);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

sqlite3* OpenDatabase(const std::filesystem::path& file)
{
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    if (rc != SQLITE_OK)
        Fail(raw, rc);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    UseWriteAheadLog(raw);
    Exec(raw, "PRAGMA synchronous=NORMAL");
    if (SchemaVersion(raw) < kSchemaVersion)
        CreateSchema(raw);
    return db.release();
}

// The connection of this process for the current machine root. A connection
// inherited across fork belongs to the parent: it is left alone, not closed.
sqlite3* Connect()
{
    Connection& connection = Current();
    std::string root = MachineRoot().string();
    if (connection.db && connection.pid != getpid()) {
        connection.statements.clear();
        connection.db = nullptr;
    }
    if (connection.db && connection.root != root)
        connection.Close();
    if (!connection.db) {
        connection.db = OpenDatabase(StoreFile());
        connection.root = std::move(root);
        connection.pid = getpid();
    }
    return connection.db;
}

void Rollback(sqlite3* db)
{
    if (!sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

std::function<void()>& CommitObserver()
{
    static std::function<void()> observer;
    return observer;
}

// The connection of the RunTogether this thread is in, if any.
thread_local sqlite3* joined = nullptr;

// This thread's Runs join the transaction on `db` while the object lives.
class Joining {
public:
    explicit Joining(sqlite3* db) { joined = db; }
    ~Joining() { joined = nullptr; }
    Joining(const Joining&) = delete;
    Joining& operator=(const Joining&) = delete;
};

// A Run inside RunTogether: a savepoint, so that a failing Run takes back only its own writes.
// A full disk or an I/O error may make SQLite roll back the whole transaction itself; the
// change has then failed, and a later Run would begin a transaction of its own and commit
// alone, so it is refused.
LONG RunJoined(sqlite3* db, Mode mode, const std::function<LONG(Session&)>& work)
{
    if (sqlite3_get_autocommit(db))
        throw DbError(SQLITE_ABORT, "the writes made together were rolled back after a failure");
    Exec(db, "SAVEPOINT joined");
    try {
        Session session(db);
        const LONG result = work(session);
        if (mode == Mode::Write && result != ERROR_SUCCESS)
            Exec(db, "ROLLBACK TO joined");
        Exec(db, "RELEASE joined");
        return result;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK TO joined", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "RELEASE joined", nullptr, nullptr, nullptr);
        throw;
    }
}

LONG RunInTransaction(sqlite3* db, Mode mode, const std::function<LONG(Session&)>& work)
{
    Exec(db, mode == Mode::Write ? "BEGIN IMMEDIATE" : "BEGIN");
    try {
        Session session(db);
        LONG result = work(session);
        if (mode == Mode::Write && result != ERROR_SUCCESS) {
            Rollback(db);
            return result;
        }
        Exec(db, "COMMIT");
        if (mode == Mode::Write && CommitObserver())
            CommitObserver()();
        return result;
    } catch (...) {
        Rollback(db);
        throw;
    }
}

} // namespace

bool DbError::ForWantOfRoom() const
{
    // SQLite tells a write that found no room as full; a file it could not make or grow for
    // want of room (its log, its shared index) as an I/O failure of the system's ENOSPC.
    const int primary = code_ & 0xff;
    const bool noRoom = systemError_ == ENOSPC || systemError_ == EDQUOT;
    return primary == SQLITE_FULL || ((primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) && noRoom);
}

Statement::~Statement()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

Statement& Statement::Bind(int index, int64_t value)
{
    Check(sqlite3_db_handle(stmt_), sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text)
{
    Check(sqlite3_db_handle(stmt_),
          sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Statement& Statement::BindBlob(int index, std::span<const BYTE> bytes)
{
    // A zero-length blob still binds as a blob, never as NULL.
    static const BYTE empty = 0;
    const void* data = bytes.empty() ? &empty : bytes.data();
    Check(sqlite3_db_handle(stmt_), sqlite3_bind_blob64(stmt_, index, data, bytes.size(), SQLITE_TRANSIENT));
    return *this;
}

bool Statement::Step()
{
    int rc = sqlite3_step(stmt_);
    Check(sqlite3_db_handle(stmt_), rc);
    return rc == SQLITE_ROW;
}

void Statement::Run()
{
    while (Step()) {
    }
}

int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::Text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

std::vector<BYTE> Statement::Blob(int column) const
{
    const auto* data = static_cast<const BYTE*>(sqlite3_column_blob(stmt_, column));
    return data ? std::vector<BYTE>(data, data + sqlite3_column_bytes(stmt_, column)) : std::vector<BYTE>();
}

bool Statement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

Statement Session::Prepare(const char* sql)
{
    auto& statements = Current().statements;
    if (auto found = statements.find(sql); found != statements.end())
        return Statement(found->second);
    sqlite3_stmt* stmt = nullptr;
    Check(db_, sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr));
    statements.emplace(sql, stmt);
    return Statement(stmt);
}

int64_t Session::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int Session::Changes() const { return sqlite3_changes(db_); }

void SetCommitObserverForTests(std::function<void()> observer) { CommitObserver() = std::move(observer); }

LONG Run(Mode mode, const std::function<LONG(Session&)>& work)
{
    try {
        if (joined)
            return RunJoined(joined, mode, work);
        std::lock_guard lock(ConnectionMutex());
        return RunInTransaction(Connect(), mode, work);
    } catch (const DbError& error) {
        return FailureStatus(error);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

LONG RunTogether(const std::function<LONG()>& work)
{
    if (joined)
        return work();
    std::lock_guard lock(ConnectionMutex());
    try {
        sqlite3* db = Connect();
        return RunInTransaction(db, Mode::Write, [&](Session&) {
            const Joining joining(db);
            return work();
        });
    } catch (const DbError& error) {
        return FailureStatus(error);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

std::filesystem::path StoreFile()
{
    return MachineDirectory("store") / "machine.db";
}

bool StoreIsDamaged()
{
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(StoreFile().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    const auto damage = [](int code) { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; };
    if (opened != SQLITE_OK)
        return damage(opened);
    // The check's first row is "ok" for a sound store, or the first damage it found.
    bool sound = false;
    const int checked = sqlite3_exec(
        raw, "PRAGMA quick_check(1)",
        [](void* result, int columns, char** values, char**) {
            *static_cast<bool*>(result) = columns == 1 && values[0] != nullptr && std::string_view(values[0]) == "ok";
            return 0;
        },
        &sound, nullptr);
    return checked == SQLITE_OK ? !sound : damage(checked);
}

} // namespace qx::store::db
