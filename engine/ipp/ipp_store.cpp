/*
 * Opens, saves and recognises image files. Opening runs in a fixed order, since each step needs
 * the one before: the header gives the byte order and counts, the channel records complete what
 * the geometry is computed from, and the geometry gives the size of the pixel data whose first
 * window is cached. Sizes and offsets from the file are checked against its real length before
 * they are used. Saving writes the prefix and then group after group to a temporary file, which
 * takes the final name only once it is complete.
 */
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/ipp/ipp_image.h"
#include "engine/ipp/ipp_internal.h"

using namespace qx::ipp;

namespace {

constexpr size_t kHeaderWords = 11;
// Limits the word list to 4 MiB, whatever count the header claims.
constexpr DWORD kMaxWords = 1u << 20;

int OpenForReading(const char* path)
{
    int file;
    do {
        // O_NOFOLLOW makes the open fail when the last path component is a symbolic link.
        file = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    } while (file < 0 && errno == EINTR);
    return file;
}

uint64_t FileSize(int file)
{
    struct stat info;
    // Anything but a regular file counts as empty, so ReadHeader turns it away by its size.
    return ::fstat(file, &info) == 0 && S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
}

// 1 little-endian, 2 big-endian, 0 not an image.
int ByteOrderOf(const BYTE* start)
{
    const WORD magic = static_cast<WORD>(start[0] | (start[1] << 8));
    return magic == kIppMagic ? 1 : magic == kIppMagicSwapped ? 2 : 0;
}

std::vector<DWORD> ReadWords(int file, uint64_t offset, size_t count, bool swap, bool& ok)
{
    std::vector<DWORD> words(count);
    // The buffer is allocated before the read, so callers bound count first. They must also check
    // ok before using the words.
    ok = ReadAt(file, offset, reinterpret_cast<BYTE*>(words.data()), count * 4);
    if (swap)
        for (DWORD& word : words)
            word = __builtin_bswap32(word);
    return words;
}

bool Within(uint64_t offset, uint64_t size, uint64_t fileSize)
{
    // Written as a subtraction so that no sum can wrap: offset 90 and size 20 in a file of 100
    // fail because only 10 bytes remain.
    return offset <= fileSize && size <= fileSize - offset;
}

bool ReadHeader(IPPImage& image, int file, uint64_t fileSize)
{
    BYTE magic[2];
    // The magic is read on its own because it decides whether the words after it are swapped.
    if (fileSize < kIppHeaderSize || !ReadAt(file, 0, magic, 2) || ByteOrderOf(magic) == 0)
        return false;
    image.bigEndian = ByteOrderOf(magic) == 2;
    bool ok = false;
    const std::vector<DWORD> w = ReadWords(file, 2, kHeaderWords, image.bigEndian, ok);
    if (!ok)
        return false;
    // The native magic is kept for both byte orders; bigEndian alone remembers how the file was
    // stored.
    image.header = IPPHeader{kIppMagic, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10]};
    return image.header.channelCount != 0 && image.header.channelCount <= 64 && image.header.wordCount <= kMaxWords;
}

bool ReadChannels(IPPImage& image, int file, uint64_t fileSize)
{
    const DWORD count = image.header.channelCount;
    if (!Within(image.header.headerSize, uint64_t{count} * kIppChannelRecordSize, fileSize))
        return false;
    bool ok = false;
    const std::vector<DWORD> w = ReadWords(file, image.header.headerSize, size_t{count} * 5, image.bigEndian, ok);
    // Each record is five words, so channel 2 takes words 10 to 14.
    for (DWORD i = 0; ok && i < count; ++i)
        image.channels.push_back({w[i * 5], w[i * 5 + 1], w[i * 5 + 2], w[i * 5 + 3], w[i * 5 + 4]});
    return ok;
}

bool ReadExtraAndWords(IPPImage& image, int file, uint64_t fileSize)
{
    const IPPHeader& h = image.header;
    // Both parts are optional, and the offset of an absent one is not looked at. Extra data stays
    // as raw bytes, while the words are swapped.
    if (h.extraSize != 0) {
        if (!Within(h.extraOffset, h.extraSize, fileSize))
            return false;
        image.extra.resize(h.extraSize);
        if (!ReadAt(file, h.extraOffset, image.extra.data(), h.extraSize))
            return false;
    }
    if (h.wordCount == 0)
        return true;
    if (!Within(h.wordListOffset, uint64_t{h.wordCount} * 4, fileSize))
        return false;
    bool ok = false;
    image.words = ReadWords(file, h.wordListOffset, h.wordCount, image.bigEndian, ok);
    return ok;
}

bool ReadFirstWindow(IPPImage& image, int file, uint64_t fileSize, int32_t cachedGroups)
{
    // Room for all groups is required now, although only the cached ones are read here.
    if (!Within(image.header.dataOffset, uint64_t{image.groupCount} * image.groupSize, fileSize))
        return false;
    return AllocateCache(image, cachedGroups) && ReadAt(file, image.header.dataOffset, image.cache.data(),
                                                         image.cache.size());
}

bool WriteImage(IPPImage& image, int file)
{
    if (image.tempFile >= 0 && !FlushWindow(image))
        return false;
    // The prefix carries the offsets, so they are placed before it is built.
    PlaceParts(image);
    const std::vector<BYTE> prefix = StoredPrefix(image);
    if (!WriteAt(file, 0, prefix.data(), prefix.size()))
        return false;
    for (DWORD group = 0; group < image.groupCount; ++group) {
        const BYTE* data = IPPGetRowPointer(&image, group, 0, 0, 0);
        // The pointer is to the first row of channel 0, which lies groupOffset bytes into the
        // group; stepping back by that much gives the start of the whole block.
        if (data == nullptr || !WriteAt(file, GroupOffset(image, group), data - image.geometry[0].groupOffset,
                                         image.groupSize))
            return false;
    }
    // The data must reach the disk before the caller renames the file into place.
    return ::fsync(file) == 0;
}

} // namespace

IPPImage* IPPOpen(const char* path, int32_t cachedGroups)
{
    if (path == nullptr)
        return nullptr;
    auto image = std::make_unique<IPPImage>();
    image->sourceFile = OpenForReading(path);
    if (image->sourceFile < 0)
        return nullptr;
    image->fromFile = true;
    const int file = image->sourceFile;
    const uint64_t size = FileSize(file);
    if (!ReadHeader(*image, file, size) || !ReadChannels(*image, file, size) || !ComputeGeometry(*image) ||
        !ReadExtraAndWords(*image, file, size) || !ReadFirstWindow(*image, file, size, cachedGroups)) {
        IPPRelease(image.get());
        return nullptr;
    }
    // With every group in the cache the source is no longer needed; otherwise it stays open.
    if (image->cachedGroups == image->groupCount)
        CloseFile(image->sourceFile);
    return image.release();
}

// Written whole under a private temporary beside the path (created exclusively, owner only)
// and renamed over it: a later save replaces an older file of the same name, and a failed
// save leaves what was there untouched.
int IPPSaveAs(IPPImage* image, const char* path)
{
    if (image == nullptr || path == nullptr || image->groupCount == 0)
        return 0;
    // Staying in the same directory keeps the rename within one file system. mkostemp replaces the
    // X characters in place, so the string must be writable.
    std::string temporary = std::string(path) + ".XXXXXX";
    int file = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (file < 0)
        return 0;
    const bool written = WriteImage(*image, file);
    CloseFile(file);
    const bool placed = written && ::rename(temporary.c_str(), path) == 0;
    if (!placed)
        ::unlink(temporary.c_str());
    return placed ? 1 : 0;
}

// Looks at the two magic bytes only, so 1 does not promise that IPPOpen will accept the file.
int IPPIsImageFile(const char* path)
{
    if (path == nullptr)
        return 0;
    int file = OpenForReading(path);
    if (file < 0)
        return 0;
    BYTE magic[2];
    const bool read = ReadAt(file, 0, magic, 2);
    CloseFile(file);
    return read && ByteOrderOf(magic) != 0 ? 1 : 0;
}
