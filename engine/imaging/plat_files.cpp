/*
 * Maps file handles onto POSIX descriptors and reduces the results of system calls to counts and
 * status codes. Every open goes through OpenDescriptor, which sets the flags and permissions
 * common to all files. Copying fills a partial file beside the destination and renames it only
 * after all bytes are written and the file is closed.
 */
#include "engine/imaging/plat_files.h"

#include "engine/imaging/plat_status.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kPrivateFile = 0600;
constexpr size_t kCopyChunk = 32767;

// Handles are descriptors plus one, so that 0 stays the failure value.
PlatFileHandle HandleOf(int descriptor)
{
    return descriptor < 0 ? 0 : static_cast<PlatFileHandle>(descriptor) + 1;
}

// Handle 0 becomes -1, on which read, write and lseek fail, so a failed open shows up later as a
// count of 0 or kPlatNotFound.
int DescriptorOf(PlatFileHandle file)
{
    return file > 0 ? static_cast<int>(file - 1) : -1;
}

int AccessFlags(PlatFileMode mode)
{
    switch (mode) {
    case kPlatFileWrite:
        return O_WRONLY;
    case kPlatFileReadWrite:
        return O_RDWR;
    default:
        return O_RDONLY;
    }
}

int OpenDescriptor(const char* path, int flags)
{
    int descriptor;
    do {
        descriptor = ::open(path, flags | O_CLOEXEC | O_NOFOLLOW, kPrivateFile);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

bool Exists(const char* path)
{
    // lstat looks at the link itself, so even a dangling link counts as existing.
    struct stat info;
    return ::lstat(path, &info) == 0;
}

bool CopyContents(int from, int to)
{
    std::array<char, kCopyChunk> buffer;
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0)
            return false;
        // write may take fewer bytes than asked, so the rest is offered again; a count of 0 ends
        // the copy instead of looping forever.
        for (ssize_t done = 0; done < got;) {
            const ssize_t wrote = ::write(to, buffer.data() + done, static_cast<size_t>(got - done));
            if (wrote <= 0)
                return false;
            done += wrote;
        }
        if (static_cast<size_t>(got) < buffer.size())
            return true;
    }
}

} // namespace

PlatFileHandle PlatFileOpen(const char* path, PlatFileMode mode, bool create)
{
    if (path == nullptr)
        return 0;
    const int access = AccessFlags(mode);
    int descriptor = create ? OpenDescriptor(path, access | O_CREAT | O_TRUNC) : OpenDescriptor(path, access);
    // The second try adds O_CREAT without O_TRUNC, so a file that appeared in between keeps its
    // content. It applies to reading too: a missing file is made empty.
    if (descriptor < 0 && !create)
        descriptor = OpenDescriptor(path, access | O_CREAT);
    // Moves to the end once, at opening; a later PlatFileSeek can still place writes anywhere.
    if (descriptor >= 0 && mode != kPlatFileRead)
        ::lseek(descriptor, 0, SEEK_END);
    return HandleOf(descriptor);
}

void PlatFileClose(PlatFileHandle file)
{
    if (const int descriptor = DescriptorOf(file); descriptor >= 0)
        ::close(descriptor);
}

uint16_t PlatFileRead(PlatFileHandle file, void* buffer, uint16_t count)
{
    const ssize_t got = ::read(DescriptorOf(file), buffer, count);
    return got > 0 ? static_cast<uint16_t>(got) : 0;
}

uint16_t PlatFileWrite(PlatFileHandle file, const void* buffer, uint16_t count)
{
    const ssize_t wrote = ::write(DescriptorOf(file), buffer, count);
    return wrote > 0 ? static_cast<uint16_t>(wrote) : 0;
}

int32_t PlatFileSeek(PlatFileHandle file, PlatSeekOrigin origin, int32_t offset)
{
    const int whence = origin == kPlatSeekCurrent ? SEEK_CUR : origin == kPlatSeekEnd ? SEEK_END : SEEK_SET;
    return ::lseek(DescriptorOf(file), offset, whence) < 0 ? kPlatNotFound : kPlatOk;
}

int PlatRemoveFile(const char* path)
{
    return path != nullptr && ::unlink(path) == 0 ? 1 : 0;
}

int PlatCopyFile(const char* source, const char* destination, bool onlyIfMissing)
{
    if (source == nullptr || destination == nullptr || (onlyIfMissing && Exists(destination)))
        return 0;
    const int from = OpenDescriptor(source, O_RDONLY);
    if (from < 0)
        return 0;
    const std::string partial = std::string(destination) + ".partial";
    // O_EXCL makes an existing partial file fail the copy, and that file is left in place because
    // the cleanup runs only for one opened here.
    const int to = OpenDescriptor(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL);
    bool whole = false;
    if (to >= 0) {
        whole = CopyContents(from, to);
        // close stands before the && so that the descriptor is released even after a failed copy,
        // and its own error also prevents the rename.
        whole = (::close(to) == 0) && whole;
        whole = whole && std::rename(partial.c_str(), destination) == 0;
        if (!whole)
            ::unlink(partial.c_str());
    }
    ::close(from);
    return whole ? 1 : 0;
}
