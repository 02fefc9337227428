#include "platform/spool/job_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/magic.h>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>

#include "platform/spool/fifo_port.h"
#include "platform/spool/port_target.h"
#include "platform/spool/screen_terminal.h"
#include "platform/win/code_page.h"
#include "platform/win/creation_mask.h"
#include "platform/win/last_error.h"
#include "platform/win/long_wait.h"
#include "platform/win/machine_root.h"
#include "platform/win/posix_acl.h"
#include "platform/win/process_temporaries.h"
#include "platform/win/put_in_place.h"

namespace qx::spool {
namespace {

// Names tried in a directory before giving up when earlier jobs hold them.
constexpr int kNameAttempts = 1000;
// The major number of the system's memory devices, /dev/null among them.
constexpr unsigned kMemoryDevices = 1;

LONG ErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ESTALE:
    case EEXIST:
        return ERROR_FILE_INVALID;
    case ENXIO:
    case ENODEV:
        // A device node with no device behind it: nothing attached, or no driver for it.
        return ERROR_NOT_READY;
    default:
        return ERROR_WRITE_FAULT;
    }
}

// Why a file was not put in place without replacing one, as PutInPlace and its probe tell it.
LONG PlacingError(int error)
{
    return error == EOPNOTSUPP ? ERROR_CALL_NOT_IMPLEMENTED : ErrorFromErrno(error);
}

std::string JobFileName(DWORD jobId, int attempt)
{
    std::string name = "job" + std::to_string(jobId);
    if (attempt > 0)
        name += "-" + std::to_string(attempt);
    return name + ".prn";
}

// Opens the device or FIFO the port's name ended at to write, and nothing put in its place
// since: never through a link there now, and the same kind of file, the same file, once open.
int OpenChecked(const PortTarget& target)
{
    const int flags = O_WRONLY | O_NOCTTY;
    if (!S_ISFIFO(target.judged->st_mode))
        return OpenJudged(target, flags);
    const int noLink = target.descriptor ? 0 : O_NOFOLLOW;
    return AsJudged(target, OpenFifoWhenRead(target.folder.Get(), target.entry, target.path, flags | noLink | O_CLOEXEC));
}

// Whether the file is on a FUSE mount, where a file system that finds files by their paths may
// show each name of one file under an inode number of its own.
bool OnFuse(int file)
{
    struct statfs info {};
    return ::fstatfs(file, &info) == 0 && info.f_type == FUSE_SUPER_MAGIC;
}

// The job's file as its name shows it right after it took the name. On a FUSE mount, where a
// second name made by a link may show another inode number than the first, the name's is taken
// when all else it shows is the job's file: a regular file of the same mount, owner, size and
// time of its last write. Anywhere else, and for anything else, the file's own, which the name
// then no longer leads to.
struct stat IdentityByName(int at, const std::string& name, int file)
{
    struct stat own {};
    struct stat named {};
    if (::fstat(file, &own) != 0 || !OnFuse(file) || ::fstatat(at, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return own;
    const bool showsFile = S_ISREG(named.st_mode) && named.st_dev == own.st_dev && named.st_uid == own.st_uid &&
                           named.st_size == own.st_size && named.st_mtim.tv_sec == own.st_mtim.tv_sec &&
                           named.st_mtim.tv_nsec == own.st_mtim.tv_nsec;
    return showsFile ? named : own;
}

// The system's sinks, /dev/null, /dev/zero and /dev/full, which keep no byte they are given.
bool KeepsNoByte(int device)
{
    struct stat info {};
    if (::fstat(device, &info) != 0 || !S_ISCHR(info.st_mode) || major(info.st_rdev) != kMemoryDevices)
        return false;
    const unsigned which = minor(info.st_rdev);
    return which == 3 || which == 5 || which == 7;
}

} // namespace

bool IsJobTemporaryName(const std::string& name)
{
    static const std::regex pattern(R"(\.qx-job[0-9]+-[A-Za-z0-9]{6}\.tmp)");
    return std::regex_match(name, pattern);
}

JobFile::JobFile(JobFile&& other) noexcept { *this = std::move(other); }

JobFile& JobFile::operator=(JobFile&& other) noexcept
{
    if (this != &other) {
        Discard();
        kind_ = other.kind_;
        fd_ = std::exchange(other.fd_, -1);
        jobId_ = other.jobId_;
        newMode_ = other.newMode_;
        judged_ = other.judged_;
        replaced_ = std::move(other.replaced_);
        directory_ = std::move(other.directory_);
        temporary_ = std::exchange(other.temporary_, {});
        final_ = std::move(other.final_);
        folder_ = std::move(other.folder_);
        writing_ = std::exchange(other.writing_, std::nullopt);
        written_ = std::exchange(other.written_, std::nullopt);
        keepTemporary_ = other.keepTemporary_;
    }
    return *this;
}

LONG JobFile::Open(std::u16string_view destination, DWORD jobId, JobFile& out, std::optional<PortTarget> judged)
{
    JobFile file;
    file.jobId_ = jobId;
    std::filesystem::path target = Utf16ToUtf8(destination);
    LONG status = target.is_absolute() ? file.AimAt(target, std::move(judged)) : file.AimAtSpoolDirectory();
    if (status == ERROR_SUCCESS && file.kind_ != Kind::Device)
        status = file.CreateTemporary();
    if (status == ERROR_SUCCESS)
        out = std::move(file);
    return status;
}

LONG JobFile::AimAtSpoolDirectory()
{
    directory_ = MachineDirectory("spool/jobs");
    folder_ = OwnedDescriptor(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder_.Get() < 0)
        return ErrorFromErrno(errno);
    final_ = directory_ / JobFileName(jobId_, 0);
    return ERROR_SUCCESS;
}

LONG JobFile::AimAt(const std::filesystem::path& port, std::optional<PortTarget> handed)
{
    PortTarget followed;
    const int error = handed ? TakeJudged(port, *handed) : FollowPortLinks(port, followed);
    if (error != 0)
        return ErrorFromErrno(error);
    if (handed)
        followed = std::move(*handed);
    const std::optional<struct stat>& judged = followed.judged;
    newMode_ = 0666;
    final_ = followed.path;
    if (judged && S_ISDIR(judged->st_mode)) {
        directory_ = followed.path;
        final_ = directory_ / JobFileName(jobId_, 0);
        folder_ = OwnedDescriptor(OpenJudgedFolder(followed));
        if (folder_.Get() < 0)
            return ErrorFromErrno(errno);
    } else if (judged && (S_ISCHR(judged->st_mode) || S_ISFIFO(judged->st_mode))) {
        kind_ = Kind::Device;
        fd_ = OpenChecked(followed);
        if (fd_ < 0)
            return ErrorFromErrno(errno);
        if (IsScreenTerminal(fd_))
            return ERROR_BAD_DEV_TYPE;
        return HoldDevice(followed.path);
    } else if (followed.descriptor) {
        // A file a reader holds open by its descriptor is never swapped for another.
        return ERROR_NOT_SUPPORTED;
    } else if (!judged && (followed.HeldFolder() < 0 || !followed.path.has_filename())) {
        // Its folder missing, or the name itself a missing folder ("new/").
        return ERROR_PATH_NOT_FOUND;
    } else if (!judged || S_ISREG(judged->st_mode)) {
        kind_ = Kind::File;
        directory_ = followed.path.parent_path();
        if (judged)
            if (const LONG status = HoldReplaced(followed); status != ERROR_SUCCESS)
                return status;
        folder_ = std::move(followed.folder);
        judged_ = judged;
    } else {
        return ERROR_NOT_SUPPORTED;
    }
    return ERROR_SUCCESS;
}

// The file the job replaces is held by this job alone until it is replaced: of two jobs that
// judged one file, the second is refused before it prints, and no job ever replaces the file
// another put in its place. It is opened to be read, which changes nothing in it; where it may
// not be read, or where the file system holds a file for one alone only while it is open to be
// written (NFS), it is opened to be written too, or to be written alone. A file that cannot be
// held at all (no locks on its file system) is replaced without it.
LONG JobFile::HoldReplaced(const PortTarget& target)
{
    int held = EBADF;
    FolderHolder holder{};
    for (const int access : {O_RDONLY, O_RDWR, O_WRONLY}) {
        const int fd = OpenJudged(target, access | O_NONBLOCK | O_NOCTTY);
        if (fd < 0 && errno != EACCES)
            return ErrorFromErrno(errno);
        if (fd < 0)
            continue;
        replaced_ = OwnedDescriptor(fd);
        held = TakeFileAlone(target.path, fd, holder);
        if (held != EBADF)
            break;
    }
    if (replaced_.Get() < 0)
        return ERROR_ACCESS_DENIED;
    if (held != EWOULDBLOCK)
        return ERROR_SUCCESS;
    return holder == FolderHolder::OtherProgram ? ERROR_LOCK_VIOLATION : ERROR_SHARING_VIOLATION;
}

// A FIFO or a device takes one job at a time: of two jobs, the second is refused before it
// writes a byte, and never mixes its bytes into the first's. The hold is taken on what the job
// opened to write (opened to read, a FIFO would have the job for its own reader), and waited
// for only while another program holds it, as a port file's. A device the system keeps to one
// writer refuses a second open itself; its sinks, which keep no byte, take any number of jobs.
LONG JobFile::HoldDevice(const std::filesystem::path& port)
{
    if (KeepsNoByte(fd_))
        return ERROR_SUCCESS;
    FolderHolder holder{};
    if (TakeFileAlone(port, fd_, holder, LongWait::For::Device) != EWOULDBLOCK)
        return ERROR_SUCCESS;
    return holder == FolderHolder::OtherProgram ? ERROR_LOCK_VIOLATION : ERROR_SHARING_VIOLATION;
}

LONG JobFile::CreateTemporary()
{
    writing_.emplace(directory_, std::move(folder_));
    if (writing_->Error() != 0) {
        writing_.reset();
        return ERROR_BUSY;
    }
    std::string name = ".qx-job" + std::to_string(jobId_) + "-XXXXXX.tmp";
    int error = 0;
    temporary_ = MakeTemporary([&] {
        fd_ = writing_->CreateUnique(name, 4, 0600);
        error = errno;
        return fd_ >= 0 ? (directory_ / name).string() : std::string();
    }, writing_->At());
    if (fd_ < 0) {
        writing_.reset();
        return ErrorFromErrno(error);
    }
    return kind_ == Kind::Directory || !judged_ ? CheckPlacing() : ERROR_SUCCESS;
}

// A new file's place (a new port file, a job in a folder) is taken only while no file has it,
// which a file system with neither links nor a rename that keeps what is there cannot do: that
// is asked with the temporary before the job is written, so such a job is refused before it
// prints. The probe's name is a job temporary's, swept as one should the job be killed.
LONG JobFile::CheckPlacing() const
{
    const std::string probe = writing_->Entry(".qx-job" + std::to_string(jobId_) + "-XXXXXX.tmp");
    int error = 0;
    WithTemporariesHeld([&] { error = ProbePutInPlace(writing_->At(), InFolder(temporary_), probe, 4); });
    if (error == EEXIST)
        return ERROR_FILE_EXISTS;
    return error == 0 ? ERROR_SUCCESS : PlacingError(error);
}

std::string JobFile::InFolder(const std::filesystem::path& path) const
{
    return writing_->Entry(path.filename().string());
}

// A file the job replaces keeps its permissions and ACL, and its owner where this user may give
// it, rather than taking the temporary's; never its set-id bits. The ACL comes first: a mode
// given while the temporary still holds what its folder's default ACL gave it would open that
// ACL's named users to the job, through the mask the group's bits set. An ACL the job cannot
// take fails it: the mode alone could let in whom the ACL keeps out. The group is given first,
// so that the group's bits never open the job to another group; the owner last, as root
// without CAP_FOWNER (a service with its capabilities dropped) may give a file away but sets
// the ACL and mode only of its own. Having no set-id bits, the file loses none to the chown.
LONG JobFile::KeepReplacedFileMode()
{
    struct stat replaced {};
    // Unseen, the file leaves the job the temporary's mode, the user's alone.
    if (::fstat(replaced_.Get(), &replaced) != 0)
        return ERROR_SUCCESS;
    (void)::fchown(fd_, static_cast<uid_t>(-1), replaced.st_gid);
    if (!CopyAccessAcl(replaced_.Get(), fd_))
        return ERROR_INVALID_SECURITY_DESCR;
    (void)::fchmod(fd_, replaced.st_mode & 0777);
    (void)::fchown(fd_, replaced.st_uid, static_cast<gid_t>(-1));
    return ERROR_SUCCESS;
}

LONG JobFile::Write(const BYTE* data, DWORD size, DWORD& written)
{
    written = 0;
    int error = 0;
    while (written < size) {
        ssize_t count = ::write(fd_, data + written, size - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            error = count < 0 ? errno : ENOSPC;
            break;
        }
        written += static_cast<DWORD>(count);
    }
    return written == 0 && size > 0 ? ErrorFromErrno(error) : ERROR_SUCCESS;
}

// What the job's printer reads and removes the file by once it is whole: a second descriptor
// of the file, and the folder opened anew, which holds none of the writer's locks.
LONG JobFile::KeepToRead(OwnedDescriptor& file, OwnedDescriptor& folder) const
{
    file = OwnedDescriptor(::fcntl(fd_, F_DUPFD_CLOEXEC, 0));
    if (file.Get() < 0)
        return ErrorFromErrno(errno);
    if (writing_->At() == AT_FDCWD)
        return ERROR_SUCCESS;
    folder = OwnedDescriptor(::openat(writing_->At(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    return folder.Get() < 0 ? ErrorFromErrno(errno) : ERROR_SUCCESS;
}

// The job takes its final mode as it is committed, and a port file's place only while it is
// as judged: a file replaced keeps its own mode, a new one gets what the folder's default ACL
// gives, or else the creation mask. Where either cannot be read, a new file keeps the
// temporary's mode, the user's alone; where its ACL is refused, the job fails.
LONG JobFile::SetFinalMode()
{
    if (kind_ == Kind::File) {
        if (!EntryAsJudged(writing_->At(), InFolder(final_), judged_))
            return ERROR_FILE_INVALID;
        if (judged_)
            return KeepReplacedFileMode();
    }
    switch (GiveDefaultAcl(writing_->At(), fd_, newMode_)) {
    case FolderDefault::Given:
    case FolderDefault::Unread:
        return ERROR_SUCCESS;
    case FolderDefault::Refused:
        return ERROR_INVALID_SECURITY_DESCR;
    case FolderDefault::None:
        break;
    }
    if (const std::optional<mode_t> mask = CreationMask())
        (void)::fchmod(fd_, newMode_ & ~*mask);
    return ERROR_SUCCESS;
}

LONG JobFile::Commit()
{
    OwnedDescriptor file;
    OwnedDescriptor folder;
    LONG status = ERROR_SUCCESS;
    if (kind_ != Kind::Device) {
        status = SetFinalMode();
        if (status == ERROR_SUCCESS)
            status = KeepToRead(file, folder);
    }
    if (status != ERROR_SUCCESS) {
        Discard();
        return status;
    }
    status = Close();
    if (status == ERROR_SUCCESS && kind_ == Kind::File) {
        const std::string temporary = std::exchange(temporary_, {}).string();
        EndTemporary(temporary, [&] {
            const int at = writing_->At();
            // A new file's place is taken only while it is still free: one made there since
            // (by another user, say) is refused, never replaced.
            const int error = PutInPlace(at, InFolder(temporary), InFolder(final_), judged_.has_value());
            if (error != 0) {
                status = PlacingError(error);
                ::unlinkat(at, InFolder(temporary).c_str(), 0);
            }
        });
    } else if (status == ERROR_SUCCESS && kind_ == Kind::Directory && keepTemporary_) {
        final_ = std::exchange(temporary_, {});
    } else if (status == ERROR_SUCCESS && kind_ == Kind::Directory) {
        status = PlaceInDirectory();
    }
    if (status == ERROR_SUCCESS && kind_ != Kind::Device) {
        const struct stat named = IdentityByName(writing_->At(), InFolder(final_), file.Get());
        written_.emplace(std::move(file), std::move(folder), InFolder(final_), final_, named);
        if (keepTemporary_ && kind_ == Kind::Directory)
            written_->KeepAsTemporary();
    }
    Discard();
    return status;
}

LONG JobFile::Close()
{
    int synced = kind_ == Kind::Device ? 0 : ::fdatasync(fd_);
    int syncError = errno;
    int closed = ::close(std::exchange(fd_, -1));
    if (synced != 0)
        return ErrorFromErrno(syncError);
    return closed != 0 ? ErrorFromErrno(errno) : ERROR_SUCCESS;
}

// A job's file never replaces a file already there: a name that an earlier job (of another
// machine root, say) holds is passed over for the next one.
LONG JobFile::PlaceInDirectory()
{
    const std::string temporary = std::exchange(temporary_, {}).string();
    LONG status = ERROR_FILE_EXISTS;
    EndTemporary(temporary, [&] {
        const int at = writing_->At();
        for (int attempt = 0; attempt < kNameAttempts && status == ERROR_FILE_EXISTS; ++attempt) {
            const std::string name = JobFileName(jobId_, attempt);
            const int error = PutInPlace(at, InFolder(temporary), writing_->Entry(name), false);
            if (error == 0) {
                final_ = directory_ / name;
                status = ERROR_SUCCESS;
            } else if (error != EEXIST) {
                status = PlacingError(error);
            }
        }
        if (status != ERROR_SUCCESS)
            ::unlinkat(at, InFolder(temporary).c_str(), 0);
    });
    return status;
}

void JobFile::Discard()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
    if (!temporary_.empty()) {
        const std::string temporary = std::exchange(temporary_, {}).string();
        EndTemporary(temporary, [&] { ::unlinkat(writing_->At(), InFolder(temporary).c_str(), 0); });
    }
    writing_.reset();
    replaced_ = OwnedDescriptor();
}

} // namespace qx::spool
