#include "tools/qxprint/output/port_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/win/standard_descriptors.h"
#include "platform/win/user_name.h"
#include "tools/qxprint/output/output_places.h"
#include "tools/qxprint/output/refused_path.h"

namespace qx::print {
namespace {

// "r--r--r--", as ls shows a file's permissions.
std::string PermissionsOf(mode_t mode)
{
    std::string shown = "rwxrwxrwx";
    for (size_t bit = 0; bit < shown.size(); ++bit)
        if ((mode & (0400 >> bit)) == 0)
            shown[bit] = '-';
    return shown;
}

} // namespace

void RefuseFileNotWritable(const qx::spool::PortTarget& followed)
{
    if (::faccessat(followed.folder.Get(), followed.entry.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0)
        return;
    const int error = errno;
    const std::string port = Quoted(followed.path);
    const struct stat& file = *followed.judged;
    if (error == EACCES && file.st_uid == ::geteuid())
        throw OutputError("the port " + port + " may only be read (its permissions are " +
                          PermissionsOf(file.st_mode) +
                          "), so the job does not replace it: let it be written (chmod u+w) to print over it, or " +
                          kPortElsewhere);
    if (error == EACCES)
        throw OutputError("the port " + port + " is " + qx::UserName(file.st_uid) +
                          "'s file, which you are not allowed to write, so the job does not replace it: ask its owner "
                          "to let you, or " +
                          kPortElsewhere);
    throw OutputError("cannot write the job to " + port + ": " + WhyNotWritten(error, followed.path, kPortElsewhere));
}

void RefuseDescriptorNotGiven(int descriptor, const std::filesystem::path& given)
{
    const std::string named = "the port " + Quoted(given) + " names descriptor " + std::to_string(descriptor);
    if (!qx::OpenAtStart(descriptor))
        throw OutputError(named + ", which was not open when qxprint started: give --port a file, a directory, a "
                                  "device or a FIFO");
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags != -1 && (flags & O_ACCMODE) == O_RDONLY)
        throw OutputError(named + ", which qxprint was given open only to be read: give it open to be written (as " +
                          std::to_string(descriptor) + ">/dev/usb/lp0 in the shell), or give --port a file, a directory, a device or a FIFO");
}

void RefuseDeletedFile(const qx::spool::PortTarget& followed, const std::filesystem::path& given)
{
    static constexpr std::string_view kDeleted = " (deleted)";
    if (followed.judged || !followed.path.native().ends_with(kDeleted))
        return;
    // The system's own links lead to the file itself, whatever their text says.
    struct stat file {};
    if (::stat(given.c_str(), &file) != 0 || file.st_nlink != 0)
        return;
    throw OutputError("the port " + Quoted(given) +
                      " leads to a file that was deleted: a program still has it open, but it has no name any more, "
                      "and the job replaces a file only by its name: " +
                      kPortElsewhere);
}

} // namespace qx::print
