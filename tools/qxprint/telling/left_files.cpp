/*
 * Tells, a line for each file, why a temporary file is still there and how to be rid of it. The
 * error kept from the failed removal chooses the words: EACCES is a matter of permission, EPERM
 * leads to a look at the folder's attributes, and other errors are simply named.
 */
#include "tools/qxprint/telling/left_files.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tools/qxprint/output/file_attributes.h"
#include "tools/qxprint/output/refused_path.h"

namespace qx::print {
namespace {

// Why the file could not be removed, from the error and its folder's attributes now, and what
// to do.
std::string WhyLeft(const qx::LeftTemporary& file)
{
    const std::filesystem::path folder = std::filesystem::path(file.path).parent_path();
    if (file.error == EACCES)
        return "you are no longer allowed to remove files in its folder: remove it once you may, or ask the folder's "
               "owner to";
    if (file.error != EPERM) {
        // Gives the symbolic name, such as EBUSY, or null for a number it does not know, which is
        // then told as a number.
        const char* name = ::strerrorname_np(file.error);
        return std::string("the system would not remove it (") + (name ? name : std::to_string(file.error)) +
               "): remove it yourself";
    }
    // Only EPERM comes this far. Removing a file changes its folder, so it is the folder that is
    // asked about.
    const FileAttributes attributes = AttributesOf(AT_FDCWD, folder.c_str());
    if (attributes.immutable)
        return "its folder is immutable (chattr +i), so nothing in it may be removed: " +
               ClearingTheAttribute('i', folder) + ", then remove it";
    if (attributes.appendOnly)
        return "its folder is append-only (chattr +a), so no file in it may be removed: " +
               ClearingTheAttribute('a', folder) + ", then remove it";
    // Neither attribute was found, so the cause is put as a likeness, not a fact, with a word
    // added when the file system does not show attributes at all.
    return std::string("the system lets no file in its folder be removed, as from a folder that is append-only (chattr "
                       "+a)") +
           (attributes.shown ? "" : ", which its file system does not show") + ": remove it once it may be";
}

} // namespace

std::vector<std::string> LeftFilesInWords(const std::vector<qx::LeftTemporary>& left)
{
    std::vector<std::string> lines;
    for (const qx::LeftTemporary& file : left)
        lines.push_back(Quoted(file.path) + ", a file made for the job, could not be removed, and stays: " +
                        WhyLeft(file));
    return lines;
}

} // namespace qx::print
