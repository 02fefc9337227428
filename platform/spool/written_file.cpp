#include "platform/spool/written_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/spool/port_target.h"

namespace qx::spool {

WrittenFile::WrittenFile(OwnedDescriptor file, OwnedDescriptor folder, std::string name, std::filesystem::path path,
                         std::optional<struct stat> named)
    : file_(std::move(file)), folder_(std::move(folder)), name_(std::move(name)), path_(std::move(path))
{
    struct stat own {};
    if (!named && ::fstat(file_.Get(), &own) == 0)
        named = own;
    if (named) {
        device_ = named->st_dev;
        inode_ = named->st_ino;
    }
}

bool WrittenFile::IsThis(const struct stat& other) const
{
    return inode_ != 0 && other.st_dev == device_ && other.st_ino == inode_;
}

// The name is walked a part at a time, as a port's is, so that any name a job could be
// written by is answered, however long.
bool WrittenFile::PathLeadsHere() const
{
    PortTarget named;
    return FollowPortLinks(path_, named) == 0 && named.judged && IsThis(*named.judged);
}

bool WrittenFile::Remove() const
{
    const int at = folder_.Get() >= 0 ? folder_.Get() : AT_FDCWD;
    struct stat named {};
    return ::fstatat(at, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(named.st_mode) && IsThis(named) &&
           ::unlinkat(at, name_.c_str(), 0) == 0;
}

} // namespace qx::spool
