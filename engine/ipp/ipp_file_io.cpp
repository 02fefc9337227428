/*
 * Moves bytes between an image's files and its memory window of row groups. PageIn slides the
 * window to a wanted group, but first FlushWindow stores changed rows in the temporary file, since
 * the read overwrites the same buffer. AllocateCache must have sized the window before either
 * runs.
 */
#include "engine/ipp/ipp_internal.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qx::ipp {
namespace {

constexpr uint64_t kMaxCacheBytes = 512u << 20;

int SourceOf(const IPPImage& image)
{
    return image.tempFile >= 0 ? image.tempFile : image.sourceFile;
}

} // namespace

bool WriteAt(int file, uint64_t offset, const BYTE* data, size_t size)
{
    while (size > 0) {
        const ssize_t wrote = ::pwrite(file, data, size, static_cast<off_t>(offset));
        if (wrote < 0 && errno == EINTR)
            continue;
        // Zero bytes written counts as failure, since retrying could loop forever.
        if (wrote <= 0)
            return false;
        data += wrote;
        offset += static_cast<uint64_t>(wrote);
        size -= static_cast<size_t>(wrote);
    }
    return true;
}

bool ReadAt(int file, uint64_t offset, BYTE* data, size_t size)
{
    while (size > 0) {
        const ssize_t got = ::pread(file, data, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before `size` bytes came.
        if (got <= 0)
            return false;
        data += got;
        offset += static_cast<uint64_t>(got);
        size -= static_cast<size_t>(got);
    }
    return true;
}

int CreateExclusive(const char* path)
{
    int file;
    do {
        file = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (file < 0 && errno == EINTR);
    return file;
}

void CloseFile(int& file)
{
    if (file >= 0)
        ::close(file);
    file = -1;
}

uint64_t GroupOffset(const IPPImage& image, DWORD group)
{
    return uint64_t{image.header.dataOffset} + uint64_t{group} * image.groupSize;
}

// With 10 groups, a request of 4 caches 4, while 0, -1 or 12 caches all 10; a window over 512 MiB
// fails and is not shrunk.
bool AllocateCache(IPPImage& image, int32_t cachedGroups)
{
    const DWORD wanted = static_cast<DWORD>(cachedGroups);
    image.cachedGroups = cachedGroups <= 0 || wanted > image.groupCount ? image.groupCount : wanted;
    const uint64_t bytes = uint64_t{image.cachedGroups} * image.groupSize;
    if (bytes > kMaxCacheBytes)
        return false;
    image.firstCached = 0;
    image.cache.assign(static_cast<size_t>(bytes), 0);
    return true;
}

bool FlushWindow(IPPImage& image)
{
    // Rows change through raw pointers that set no flag, so the comparison with the clean copy
    // tells whether a write is due.
    if (image.tempFile < 0 || image.cache == image.clean)
        return true;
    if (!WriteAt(image.tempFile, GroupOffset(image, image.firstCached), image.cache.data(), image.cache.size()))
        return false;
    image.clean = image.cache;
    return true;
}

bool PageIn(IPPImage& image, DWORD group)
{
    if (group >= image.firstCached && group - image.firstCached < image.cachedGroups)
        return true;
    const int source = SourceOf(image);
    if (source < 0 || !FlushWindow(image))
        return false;
    // Near the end the window backs up to stay full: of 10 groups with 4 cached, group 8 loads
    // groups 6 to 9.
    const DWORD first = std::min(group, image.groupCount - image.cachedGroups);
    if (!ReadAt(source, GroupOffset(image, first), image.cache.data(), image.cache.size()))
        return false;
    image.firstCached = first;
    if (image.tempFile >= 0)
        image.clean = image.cache;
    return true;
}

} // namespace qx::ipp
