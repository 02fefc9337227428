#pragma once
// The tables of the machine database. Names are kept as given (`name`) beside their
// case-insensitive matching form (`fold`); strings are UTF-8, paths their raw bytes.
//
// reg_key:       the registry tree; hive roots have parent 0.
// reg_value:     typed values of a key, in the order they were first written.
// event_log:     reported events; `strings` holds `string_count` UTF-16 strings, each zero-terminated.
// spool_driver:  installed printer drivers; file names are relative to `directory`;
//                `dependent_files` holds UTF-8 names, each zero-terminated.
// spool_printer: printers; their printer data lives under their registry key.
// spool_job:     jobs; `path` is where the finished job's bytes are (or go).
#include <cstdint>

namespace qx::store::db {

inline constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS reg_key (
    id INTEGER PRIMARY KEY,
    parent INTEGER NOT NULL,
    name TEXT NOT NULL,
    fold TEXT NOT NULL,
    written INTEGER NOT NULL,
    UNIQUE (parent, fold));
CREATE TABLE IF NOT EXISTS reg_value (
    id INTEGER PRIMARY KEY,
    key INTEGER NOT NULL,
    name TEXT NOT NULL,
    fold TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    UNIQUE (key, fold));
CREATE TABLE IF NOT EXISTS event_log (
    id INTEGER PRIMARY KEY,
    time INTEGER NOT NULL,
    source TEXT NOT NULL,
    type INTEGER NOT NULL,
    category INTEGER NOT NULL,
    event_id INTEGER NOT NULL,
    string_count INTEGER NOT NULL,
    strings BLOB NOT NULL,
    data BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS spool_driver (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    fold TEXT NOT NULL,
    environment TEXT NOT NULL,
    environment_fold TEXT NOT NULL,
    version INTEGER NOT NULL,
    directory BLOB NOT NULL,
    driver_path TEXT NOT NULL,
    data_file TEXT NOT NULL,
    config_file TEXT NOT NULL,
    help_file TEXT NOT NULL,
    dependent_files BLOB NOT NULL,
    monitor_name TEXT NOT NULL,
    default_datatype TEXT NOT NULL,
    UNIQUE (fold, environment_fold));
CREATE TABLE IF NOT EXISTS spool_printer (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    fold TEXT NOT NULL UNIQUE,
    driver TEXT NOT NULL,
    port TEXT NOT NULL,
    attributes INTEGER NOT NULL,
    status INTEGER NOT NULL,
    devmode BLOB);
CREATE TABLE IF NOT EXISTS spool_job (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    printer INTEGER NOT NULL,
    document TEXT,
    datatype TEXT NOT NULL,
    machine TEXT NOT NULL,
    user TEXT NOT NULL,
    status INTEGER NOT NULL,
    pages INTEGER NOT NULL,
    size INTEGER NOT NULL,
    submitted INTEGER NOT NULL,
    path BLOB NOT NULL);
)sql";

// The version of the tables above, kept in the database's user_version once they are made.
inline constexpr int64_t kSchemaVersion = 1;

} // namespace qx::store::db
