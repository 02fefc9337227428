/*
 * Turns a failed file operation into a sentence for the person: what is so, then what to do about
 * it. The three functions that take an error number first ask WhatIsSo, which covers errors worded
 * alike for reading and writing and looks along the path for the folder or file at fault; only
 * when it has nothing do their own switches choose the words. No state is kept, but the file
 * system is looked at again while the words are made, so they tell how the path stands then. The
 * quoting functions make names fit for a message or for a shell command shown in one.
 */
#include "tools/qxprint/output/refused_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>

namespace qx::print {
namespace {

// The first of the folders on the way to the path (the path itself not among them) that
// answers the test, named as the path names it.
std::optional<std::filesystem::path> FirstOnTheWay(const std::filesystem::path& path,
                                                   const std::function<bool(const std::filesystem::path&)>& test)
{
    std::filesystem::path way;
    // Stops before the last part: "/a/b/c" tests "/", "/a" and "/a/b", and a bare "c" tests
    // nothing. Going from the front matters, since below a barred folder the tests fail too, and
    // the first is the one to name.
    for (auto part = path.begin(); part != path.end() && std::next(part) != path.end(); ++part) {
        way /= *part;
        if (test(way))
            return way;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> FolderNotEntered(const std::filesystem::path& path)
{
    return FirstOnTheWay(path, [](const std::filesystem::path& folder) {
        // Judged by the effective user, as opening a file is, where plain access() would take the
        // real one. Only EACCES counts, so a missing folder is not called a barred one.
        return ::faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) != 0 && errno == EACCES;
    });
}

std::optional<std::filesystem::path> FileOnTheWay(const std::filesystem::path& path)
{
    return FirstOnTheWay(path, [](const std::filesystem::path& folder) {
        struct stat info {};
        // stat follows links, so a link to a folder passes as a folder.
        return ::stat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
    });
}

std::string ErrorName(int error)
{
    // Null for a number the C library has no name for; the number itself is shown then.
    const char* name = ::strerrorname_np(error);
    return name != nullptr ? name : "error " + std::to_string(error);
}

// What is so, for the errors that are the same whether the path is read or written; nothing
// for the others.
std::optional<std::string> WhatIsSo(int error, const std::filesystem::path& path)
{
    // The looks along the path may overwrite errno, so the error comes in as a number the caller
    // took beforehand.
    switch (error) {
    case ELOOP:
        return "its name leads into a loop of symbolic links that never ends";
    case ENOTDIR:
        if (const auto file = FileOnTheWay(path))
            return Quoted(*file) + " on its way is a file, not a folder";
        // The path may have changed since the error, so the look can find no such file; the
        // sentence then names none.
        return "a name on its way is a file, not a folder";
    case ENAMETOOLONG:
        return "its name is longer than the system takes (255 bytes a part, 4095 in all)";
    case ESTALE:
        return "it was replaced while it was being opened, perhaps by another user's link";
    case EACCES:
    case EPERM:
        if (const auto folder = FolderNotEntered(path))
            return "you are not allowed to enter the folder " + Quoted(*folder);
        // Every folder on the way lets the person in, so the refusal is about the path itself,
        // which each caller words its own way.
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

std::string Quoted(const std::filesystem::path& path)
{
    return "\"" + path.string() + "\"";
}

std::string ShellWord(const std::string& name)
{
    // An empty name goes on to be quoted as '', or it would vanish from the command. The
    // characters are taken unsigned because isalnum is undefined for negative values.
    if (!name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
            return std::isalnum(c) || std::strchr("./_-+", c) != nullptr;
        }))
        return name;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes them, stands escaped and
    // opens them again: it's becomes 'it'\''s'.
    for (const char c : name)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string PathWord(const std::filesystem::path& path)
{
    // A leading "-" would make a command read the name as an option: "-x" becomes "./-x", which is
    // the same file.
    return ShellWord(path.string().starts_with('-') ? "./" + path.string() : path.string());
}

std::string InMegabytes(uint64_t bytes)
{
    // Whole tenths of 1048576 bytes, rounded down: 1572864 bytes give 15, shown as "1.5 MB", and
    // 1100000 give 10, "1.0 MB".
    const uint64_t tenths = bytes * 10 / (uint64_t{1} << 20);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

std::string WhyNotRead(int error, const std::filesystem::path& path)
{
    if (const std::optional<std::string> so = WhatIsSo(error, path)) {
        if (error == ELOOP)
            return *so + ": mend the links, or name the file itself";
        // WhatIsSo answers these two errors only with a barred folder, so the advice is about
        // being let in, not about the file's own permissions.
        if (error == EACCES || error == EPERM)
            return *so + ": ask its owner to let you in, or to give you a copy of the file";
        return *so + ": check the name";
    }
    switch (error) {
    case ENOENT:
        return "no such file: check the name";
    case EACCES:
    case EPERM:
        return "you are not allowed to read it: ask its owner to let you, or to give you a copy";
    case EIO:
        return "its disk could not give its bytes: check the disk, or print a copy from elsewhere";
    default:
        return "the system would not let it be read (" + ErrorName(error) + ")";
    }
}

std::string WhyNotWritten(int error, const std::filesystem::path& place, const std::string& elsewhere)
{
    if (const std::optional<std::string> so = WhatIsSo(error, place)) {
        if (error == ELOOP)
            return *so + ": mend the links, or " + elsewhere;
        if (error == ENAMETOOLONG)
            return *so + ": shorten it, or " + elsewhere;
        return *so + ": " + elsewhere;
    }
    // Chooses the is_directory that does not throw: a failed look counts as no folder.
    std::error_code ignored;
    switch (error) {
    case ENOENT:
        // A folder of the system's own (/proc, /sys) makes its entries itself and answers a
        // new name as one it does not have.
        if (std::filesystem::is_directory(place, ignored))
            return "the system makes all that is in it, and it takes no new files: " + elsewhere;
        return "it does not exist: " + elsewhere;
    case EACCES:
    case EPERM:
        return "you are not allowed to write there: " + elsewhere;
    case EROFS:
        return "its disk may only be read: " + elsewhere;
    case ENOSPC:
        return "no space is left on its disk: make room there, or " + elsewhere;
    case EDQUOT:
        return "your share of its disk is used up: make room there, or " + elsewhere;
    case EIO:
        return "its disk failed to write: check the disk, or " + elsewhere;
    default:
        return "the system would not let it be written (" + ErrorName(error) + "): " + elsewhere;
    }
}

std::string NoSafePlacing(const std::string& folder, const std::string& whatToDo)
{
    // The folder's name goes in as given, so quoting it is left to the caller.
    return "the file system of " + folder +
           " has neither links nor a rename that keeps a file already there, so a new file put there could replace "
           "one made there meanwhile: " + whatToDo;
}

std::string WhyFolderNotRead(int error, const std::filesystem::path& folder, const std::string& elsewhere)
{
    if (const std::optional<std::string> so = WhatIsSo(error, folder)) {
        if (error == ELOOP)
            return *so + ": mend the links, or " + elsewhere;
        // As in WhyNotRead, these errors get here only when a folder on the way is barred; a
        // folder that may be entered but not listed falls to the switch below.
        if (error == EACCES || error == EPERM)
            return *so + ": ask its owner to let you in, or " + elsewhere;
        return *so + ": " + elsewhere;
    }
    switch (error) {
    case ENOENT:
        return "it does not exist: " + elsewhere;
    case EACCES:
    case EPERM:
        return "you are not allowed to read what is in it: ask its owner to let you, or " + elsewhere;
    case EIO:
        return "its disk could not give what is in it: check the disk, or " + elsewhere;
    default:
        return "the system would not let it be read (" + ErrorName(error) + "): " + elsewhere;
    }
}

} // namespace qx::print
