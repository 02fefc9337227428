/*
 * Implements a file object on a POSIX descriptor, with its path held as wide text in a buffer that
 * callers may rewrite. Creating, reopening and deleting work out the host path afresh from that
 * buffer, so a changed name counts from the next such call, while reads, writes and seeks use the
 * open descriptor alone. New files are made exclusively and registered as process temporaries, and
 * the object remembers the path it created so that a later copy can remove the source.
 */
#include "common/c32/csfile.h"

#include "common/c32/file_path.h"
#include "platform/win/last_error.h"
#include "platform/win/process_temporaries.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Longest name a file object takes, in characters.
constexpr DWORD kMaxNameChars = 32767;

// A descriptor of 0 would read as "not open" to callers; move it up.
int AboveZero(int fd)
{
    if (fd != 0)
        return fd;
    // The duplicate takes the lowest free descriptor from 1 up, after which 0 is given back. A
    // negative value from a failed open has already been returned unchanged.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
    ::close(fd);
    return moved;
}

// Every file made here is a temporary of the process, removed should an interrupt end it.
int CreateExclusive(const std::string& path)
{
    if (path.empty())
        return -1;
    int fd = -1;
    // The file is made inside the callback, which hands back its path on success and an empty
    // string on failure; `fd` carries the descriptor out. O_EXCL makes any existing name fail,
    // even a symbolic link whose target does not exist.
    qx::MakeTemporary([&] {
        fd = AboveZero(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        return fd >= 0 ? path : std::string();
    });
    return fd;
}

bool Remove(const std::string& path)
{
    bool removed = false;
    qx::EndTemporary(path, [&] { removed = ::unlink(path.c_str()) == 0; });
    return removed;
}

std::vector<WCHAR> NameBuffer(std::u16string_view name)
{
    std::vector<WCHAR> buffer(name.begin(), name.end());
    buffer.push_back(u'\0');
    return buffer;
}

bool WriteAll(int fd, const BYTE* data, size_t size)
{
    // One write may take fewer bytes than asked: if 4 of 10 go first, the next call gets the other
    // 6. A result of 0 counts as failure, or the loop could spin forever.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool CopyContents(int from, int to)
{
    std::vector<BYTE> chunk(64 * 1024);
    for (off_t offset = 0;;) {
        // pread works from its own offset, so the copy begins at the start of the file whatever
        // the current position, and leaves that position alone.
        const ssize_t got = ::pread(from, chunk.data(), chunk.size(), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!WriteAll(to, chunk.data(), static_cast<size_t>(got)))
            return false;
        offset += got;
    }
}

} // namespace

CSFile::CSFile(WORD mode, LPCWSTR directory, LPCWSTR name) : mode_(mode)
{
    if (name == nullptr || *name == u'\0')
        return;
    try {
        name_ = NameBuffer(qx::c32::JoinPath(directory ? directory : u"", name));
    } catch (...) {
        name_.clear();
        return;
    }
    // Without CSFileOpenNamed the name is only stored, and a later CreateTheFile or ReOpenTheFile
    // opens it. A failed open below shows only as a handle of -1.
    if ((mode & CSFileOpenNamed) == 0)
        return;
    if (mode & CSFileCreateNew)
        CreateTheFile();
    else
        Open((mode & CSFileReadWrite) ? O_RDWR : O_RDONLY);
}

CSFile::CSFile(const CSFile& other) : mode_(other.mode_), name_(other.name_), createdPath_(other.createdPath_)
{
    // Closing either descriptor leaves the other usable. If the duplication fails, the copy has
    // the name but no open file.
    if (other.fd_ >= 0)
        fd_ = ::fcntl(other.fd_, F_DUPFD_CLOEXEC, 1);
}

CSFile& CSFile::operator=(const CSFile& other)
{
    if (this != &other) {
        // What may throw happens here, before this object changes. After the swap `copy` holds -1,
        // so its destructor closes nothing.
        CSFile copy(other);
        CloseTheFile();
        mode_ = copy.mode_;
        name_ = std::move(copy.name_);
        createdPath_ = std::move(copy.createdPath_);
        std::swap(fd_, copy.fd_);
    }
    return *this;
}

CSFile::~CSFile()
{
    CloseTheFile();
}

std::string CSFile::CurrentPath() const
{
    // ReallocFileName pads the buffer with nulls, so the name ends at the first null and not at
    // the vector's size.
    const auto end = std::find(name_.begin(), name_.end(), u'\0');
    return qx::c32::HostPath(std::u16string_view(name_.data(), static_cast<size_t>(end - name_.begin())));
}

void CSFile::Adopt(int fd)
{
    CloseTheFile();
    fd_ = fd;
}

bool CSFile::Open(int flags)
{
    CloseTheFile();
    try {
        const std::string path = CurrentPath();
        if (!path.empty())
            fd_ = AboveZero(::open(path.c_str(), flags | O_CLOEXEC));
    } catch (...) {
        fd_ = -1;
    }
    return fd_ >= 0;
}

int32_t CSFile::GetFileHandle() const
{
    return fd_;
}

LPWSTR CSFile::GetFileName()
{
    return name_.empty() ? nullptr : name_.data();
}

BOOL CSFile::ReallocFileName(DWORD characters)
{
    if (characters > kMaxNameChars)
        return FALSE;
    try {
        // The buffer grows but does not shrink. Growing may move it, so a pointer from an earlier
        // GetFileName must be fetched again.
        if (name_.size() < size_t{characters} + 1)
            name_.resize(size_t{characters} + 1, u'\0');
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

BOOL CSFile::CreateTheFile()
{
    CloseTheFile();
    try {
        const std::string path = CurrentPath();
        fd_ = CreateExclusive(path);
        if (fd_ >= 0)
            createdPath_ = path;
    } catch (...) {
        CloseTheFile();
    }
    return fd_ >= 0 ? TRUE : FALSE;
}

BOOL CSFile::ReOpenTheFile(WORD mode)
{
    return Open((mode & CSFileReadWrite) ? O_RDWR : O_RDONLY) ? TRUE : FALSE;
}

BOOL CSFile::CopyTheFile(LPCWSTR name)
{
    if (fd_ < 0 || name == nullptr || *name == u'\0')
        return FALSE;
    try {
        // Both forms of the new name are built before anything on disk changes.
        std::vector<WCHAR> newName = NameBuffer(name);
        const std::string target = qx::c32::HostPath(name);
        const off_t position = ::lseek(fd_, 0, SEEK_CUR);
        const int copy = CreateExclusive(target);
        if (copy < 0)
            return FALSE;
        // On failure the half-made copy is removed, and the object keeps its old descriptor, name
        // and position.
        if (position < 0 || !CopyContents(fd_, copy) || ::lseek(copy, position, SEEK_SET) != position) {
            ::close(copy);
            Remove(target);
            return FALSE;
        }
        // The old path has to be read before `name_` is replaced. It is removed only if it is the
        // file this object created; one that was merely opened stays.
        const std::string original = CurrentPath();
        Adopt(copy);
        if (original == createdPath_)
            Remove(original);
        name_ = std::move(newName);
        createdPath_ = target;
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

void CSFile::CloseTheFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

BOOL CSFile::DeleteTheFile()
{
    CloseTheFile();
    try {
        const std::string path = CurrentPath();
        if (path.empty() || !Remove(path))
            return FALSE;
        // If the name was changed since creation, the created path differs from the deleted one
        // and stays remembered.
        if (path == createdPath_)
            createdPath_.clear();
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

DWORD CSFile::ReadTheFile(LPVOID buffer, DWORD size)
{
    if (fd_ < 0 || buffer == nullptr)
        return 0;
    auto* bytes = static_cast<BYTE*>(buffer);
    DWORD total = 0;
    // Short reads are joined until `size` is reached or the file ends; an error after some bytes
    // still returns those bytes.
    while (total < size) {
        const ssize_t got = ::read(fd_, bytes + total, size - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += static_cast<DWORD>(got);
    }
    return total;
}

DWORD CSFile::WriteTheFile(LPCVOID data, DWORD size)
{
    if (fd_ < 0 || (data == nullptr && size > 0))
        return CSFileWriteFailed;
    const auto* bytes = static_cast<const BYTE*>(data);
    DWORD total = 0;
    while (total < size) {
        const ssize_t written = ::write(fd_, bytes + total, size - total);
        if (written < 0 && errno == EINTR)
            continue;
        // As the system's own write does, a failure names its cause (a full disk) as the last error.
        if (written < 0)
            SetLastError(qx::WinErrorFromErrno(errno));
        if (written <= 0)
            break;
        total += static_cast<DWORD>(written);
    }
    // Writing 0 bytes to an open file returns 0, not the failure value.
    return total == 0 && size > 0 ? CSFileWriteFailed : total;
}

LONG CSFile::SetPointer(LONG distance, DWORD origin)
{
    if (fd_ < 0)
        return -1;
    off_t base = 0;
    if (origin == 1) {
        base = ::lseek(fd_, 0, SEEK_CUR);
    } else if (origin == 2) {
        struct stat info {};
        base = ::fstat(fd_, &info) == 0 ? info.st_size : -1;
    } else if (origin != 0) {
        return -1;
    }
    if (base < 0)
        return -1;
    // The target is computed and checked before the seek, so a refusal moves nothing. In a 10-byte
    // file, -4 from the end gives 6; a target beyond the end is accepted.
    const off_t target = base + distance;
    if (target < 0 || target > std::numeric_limits<LONG>::max() || ::lseek(fd_, target, SEEK_SET) != target)
        return -1;
    return static_cast<LONG>(target);
}
