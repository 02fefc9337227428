/*
 * Identifies a written file by device and inode rather than by path, and removes it only while its
 * name still shows that identity. Ownership moves with the object: the temporary flag goes to the
 * new holder, so just one object removes the file when dropped.
 */
#include "platform/spool/written_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/spool/port_target.h"
#include "platform/win/process_temporaries.h"

namespace qx::spool {

WrittenFile::WrittenFile(OwnedDescriptor file, OwnedDescriptor folder, std::string name, std::filesystem::path path,
                         std::optional<struct stat> named)
    : file_(std::move(file)), folder_(std::move(folder)), name_(std::move(name)), path_(std::move(path))
{
    struct stat own {};
    if (!named && ::fstat(file_.Get(), &own) == 0)
        named = own;
    // If neither source gave an identity, the inode stays 0, and IsThis then matches nothing, so
    // the file is never removed by name.
    if (named) {
        device_ = named->st_dev;
        inode_ = named->st_ino;
    }
}

WrittenFile::~WrittenFile()
{
    if (temporary_ && file_.Get() >= 0)
        Remove();
}

WrittenFile::WrittenFile(WrittenFile&& other) noexcept
    : file_(std::move(other.file_)), folder_(std::move(other.folder_)), name_(std::move(other.name_)),
      path_(std::move(other.path_)), device_(other.device_), inode_(other.inode_),
      temporary_(std::exchange(other.temporary_, false))
{
}

WrittenFile& WrittenFile::operator=(WrittenFile&& other) noexcept
{
    if (this != &other) {
        // The file held so far must go before the members are overwritten, since removal needs its
        // own folder, name and identity.
        if (temporary_ && file_.Get() >= 0)
            Remove();
        file_ = std::move(other.file_);
        folder_ = std::move(other.folder_);
        name_ = std::move(other.name_);
        path_ = std::move(other.path_);
        device_ = other.device_;
        inode_ = other.inode_;
        temporary_ = std::exchange(other.temporary_, false);
    }
    return *this;
}

void WrittenFile::KeepAsTemporary()
{
    temporary_ = true;
    // Without an open folder, AT_FDCWD makes the path resolve as in an ordinary call.
    KeepTemporaryThrough(path_.string(), folder_.Get() >= 0 ? folder_.Get() : AT_FDCWD);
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
    // A walk that fails, or that ends without a judged file, counts as not leading here.
    return FollowPortLinks(path_, named) == 0 && named.judged && IsThis(*named.judged);
}

bool WrittenFile::Remove() const
{
    if (!temporary_)
        return RemoveByName();
    // Stays false unless the callback runs and the removal succeeds.
    bool removed = false;
    ForgetTemporary(path_.string(), [&] { removed = RemoveByName(); });
    return removed;
}

bool WrittenFile::RemoveByName() const
{
    const int at = folder_.Get() >= 0 ? folder_.Get() : AT_FDCWD;
    struct stat named {};
    // The checks run left to right and unlinkat comes last, so a missing name, a link or another
    // file's name ends the chain with nothing removed. AT_SYMLINK_NOFOLLOW makes a link be judged
    // as itself, and S_ISREG then rejects it.
    return ::fstatat(at, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(named.st_mode) && IsThis(named) &&
           ::unlinkat(at, name_.c_str(), 0) == 0;
}

} // namespace qx::spool
