#include "tools/qxprint/output/port_access.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/win/standard_descriptors.h"
#include "platform/win/user_name.h"
#include "platform/win/user_namespace.h"
#include "tools/qxprint/output/file_attributes.h"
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

// Whether the process holds the capability in its effective set.
bool HasCapability(unsigned capability)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    return ::syscall(SYS_capget, &header, data) == 0 &&
           (data[capability / 32].effective & (1u << (capability % 32))) != 0;
}

// Whether the system lets this process replace another's file in a sticky folder: with
// CAP_FOWNER, over a file whose owner and group its user namespace knows.
bool OverridesStickyFolder(const struct stat& file)
{
    return HasCapability(CAP_FOWNER) && qx::NamespaceMapsUser(file.st_uid) && qx::NamespaceMapsGroup(file.st_gid);
}

} // namespace

void RefuseFileNotReplaceable(const qx::spool::PortTarget& followed)
{
    const std::string port = Quoted(followed.path);
    const struct stat& file = *followed.judged;
    struct stat folder {};
    const bool sticky = ::fstat(followed.folder.Get(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0;
    if (sticky && file.st_uid != ::geteuid() && folder.st_uid != ::geteuid() && !OverridesStickyFolder(file)) {
        const std::string owner = qx::UserInWords(file.st_uid);
        throw OutputError("the port " + port + " is a file of " + owner + " in " + Quoted(followed.path.parent_path()) +
                          ", a sticky folder (as /tmp is), where only a file's owner or the folder's may replace it, "
                          "and the job replaces its port file whole: ask " + owner +
                          " to remove it, or give --port another name or place");
    }
    if (AttributesOf(followed.folder.Get(), followed.entry.c_str()).appendOnly)
        throw OutputError("the port " + port +
                          " is append-only (chattr +a), so it may be added to but never replaced, and the job "
                          "replaces its port file whole: have root clear the attribute (chattr -a), or " +
                          kPortElsewhere);
}

void RefuseFileNotWritable(const qx::spool::PortTarget& followed)
{
    if (::faccessat(followed.folder.Get(), followed.entry.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0)
        return;
    const int error = errno;
    const std::string port = Quoted(followed.path);
    if (AttributesOf(followed.folder.Get(), followed.entry.c_str()).immutable)
        throw OutputError("the port " + port +
                          " is immutable (chattr +i), so no one may change, replace or remove it, root neither, and "
                          "the job replaces its port file whole: have root clear the attribute (chattr -i), or " +
                          kPortElsewhere);
    const struct stat& file = *followed.judged;
    if (error == EACCES && file.st_uid == ::geteuid())
        throw OutputError("the port " + port + " may only be read (its permissions are " +
                          PermissionsOf(file.st_mode) +
                          "), so the job does not replace it: let it be written (chmod u+w) to print over it, or " +
                          kPortElsewhere);
    if (error == EACCES)
        throw OutputError("the port " + port + " is a file of " + qx::UserInWords(file.st_uid) +
                          ", which you are not allowed to write, so the job does not replace it: ask its owner "
                          "to let you, or " +
                          kPortElsewhere);
    throw OutputError("cannot write the job to " + port + ": " + WhyNotWritten(error, followed.path, kPortElsewhere));
}

void RefuseOthersFifoInSharedFolder(const qx::spool::PortTarget& followed)
{
    const struct stat& fifo = *followed.judged;
    struct stat folder {};
    if (::fstat(followed.folder.Get(), &folder) != 0 || !qx::spool::SharedFolderKeeps(fifo, folder))
        return;
    const std::string owner = qx::UserInWords(fifo.st_uid);
    throw OutputError("the port " + Quoted(followed.path) + " is a FIFO of " + owner + " in " +
                      Quoted(followed.path.parent_path()) +
                      ", a sticky folder everyone may write (as /tmp is), where a FIFO is written by its name only "
                      "for its owner or the folder's, lest another user's program take the job: ask " +
                      owner + " to remove it, or give --port another name or place");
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
