#pragma once
// The machine database: one SQLite file under the machine root, shared by every
// process of the "machine". Each process opens it lazily and again whenever the
// machine root changes. All access goes through Run, which holds the process's
// connection for the duration of one transaction; Run does not nest, but runs inside
// RunTogether on the thread that called it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qx::store::db {

// A failed SQLite call; Run turns it into a Windows error code.
class DbError : public std::runtime_error {
public:
    // `systemError`: the system's error number of the call that failed, where one did.
    DbError(int code, const std::string& what, int systemError = 0)
        : std::runtime_error(what), code_(code), systemError_(systemError)
    {
    }
    int code() const { return code_; }
    // Whether the call failed for want of room on the store's disk: full, or the user's share
    // of it used up.
    bool ForWantOfRoom() const;

private:
    int code_;
    int systemError_;
};

// One prepared statement, borrowed from the connection's cache and reset when done.
class Statement {
public:
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& BindBlob(int index, std::span<const BYTE> bytes);

    bool Step(); // true while a row is available
    void Run();  // steps to the end, expecting no rows

    int64_t Int(int column) const;
    std::string Text(int column) const;
    std::vector<BYTE> Blob(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3_stmt* stmt_;
};

class Session {
public:
    explicit Session(sqlite3* db) : db_(db) {}
    // `sql` must be a string literal: statements are cached by its address.
    Statement Prepare(const char* sql);
    int64_t LastInsertId() const;
    int Changes() const;

private:
    sqlite3* db_;
};

enum class Mode { Read, Write };

// Runs `work` in one transaction (a write transaction takes the write lock at once).
// A result other than ERROR_SUCCESS rolls a write back. Database failures give
// ERROR_REGISTRY_IO_FAILED, those for want of room on its disk ERROR_DISK_FULL, exhausted
// memory ERROR_NOT_ENOUGH_MEMORY.
LONG Run(Mode mode, const std::function<LONG(Session&)>& work);

// Runs `work` in one write transaction that every Run of this thread joins meanwhile: their
// writes reach the database together when `work` gives ERROR_SUCCESS, and none of them
// otherwise, nor when the process ends first. A joining Run whose result is not
// ERROR_SUCCESS takes back its own writes only. A failure that ends the whole transaction (a
// full disk, an I/O error) fails the change: the Runs that follow in it are refused, and
// RunTogether reports the failure. Other threads' Runs wait for the end.
LONG RunTogether(const std::function<LONG()>& work);

// Tests: called in this process after every write transaction that commits, so that a test
// can stop a process between two writes the way a crash would. Empty to remove.
void SetCommitObserverForTests(std::function<void()> observer);

// Seconds since 1970, the time stamps the database keeps.
int64_t Now();

// The machine database's file under the machine root.
std::filesystem::path StoreFile();

// Whether the machine database is there but damaged (cut short, overwritten): SQLite finds it
// malformed or no database at all. Read apart from the process's connection; a store that
// cannot be read for another reason (missing, locked) is not judged damaged.
bool StoreIsDamaged();

} // namespace qx::store::db
