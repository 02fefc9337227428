/*
 * Provides heap blocks that each start with a header holding a mark and a size. The PlatMem
 * functions hand out the address behind the header and step back to find it again, while the
 * guarded functions hand out the header's address as the handle and give the caller's address only
 * on locking. Both ways check the mark through HeaderOf before using a block.
 */
#include "engine/imaging/plat_memory.h"

#include "engine/imaging/plat_status.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t kBlockMagic = 0x4B4C4250; // "PBLK"

// The header in front of every block's bytes; the handle is the header's address. Blocks
// never move here, so locking only checks the handle and yields the address.
struct alignas(std::max_align_t) BlockHeader {
    uint32_t magic;
    size_t size;
};

BlockHeader* HeaderOf(HGLOBAL handle)
{
    auto* header = static_cast<BlockHeader*>(handle);
    return header != nullptr && header->magic == kBlockMagic ? header : nullptr;
}

// The header is read from just before the pointer, so a non-null pointer must be one that
// PlatMemAlloc or PlatMemRealloc returned and that is still allocated.
BlockHeader* HeaderOfPointer(void* pointer)
{
    return pointer != nullptr ? HeaderOf(static_cast<BlockHeader*>(pointer) - 1) : nullptr;
}

// The header's size is a multiple of the strictest alignment, so the bytes behind it are aligned
// as strictly as the block itself.
void* BytesOf(BlockHeader* header)
{
    return header + 1;
}

BlockHeader* NewBlock(size_t size, bool zeroed)
{
    if (size > SIZE_MAX - sizeof(BlockHeader))
        return nullptr;
    void* memory = zeroed ? std::calloc(1, sizeof(BlockHeader) + size) : std::malloc(sizeof(BlockHeader) + size);
    if (memory == nullptr)
        return nullptr;
    // Only the header is written here, so the bytes behind it stay zero when calloc supplied them.
    return new (memory) BlockHeader{kBlockMagic, size};
}

void FreeBlock(BlockHeader* header)
{
    header->magic = 0;
    std::free(header);
}

// The caller's bytes of a guarded block start on the strictest alignment, with the leading
// guard just before them.
constexpr size_t kGuardOffset = alignof(std::max_align_t) - sizeof kPlatGuardWord;

// With a strictest alignment of 16 the guard takes bytes 12-15 behind the header, and the caller's
// bytes start at 16.
unsigned char* LeadingGuard(BlockHeader* header)
{
    return static_cast<unsigned char*>(BytesOf(header)) + kGuardOffset;
}

void WriteGuard(unsigned char* at)
{
    // memcpy is needed because the trailing guard follows n bytes and may be unaligned.
    std::memcpy(at, &kPlatGuardWord, sizeof kPlatGuardWord);
}

} // namespace

void* PlatMemAlloc(size_t bytes)
{
    BlockHeader* header = NewBlock(bytes, true);
    return header != nullptr ? BytesOf(header) : nullptr;
}

void* PlatMemRealloc(void* pointer, size_t bytes)
{
    BlockHeader* header = HeaderOfPointer(pointer);
    if (header == nullptr || bytes > SIZE_MAX - sizeof(BlockHeader))
        return nullptr;
    // Read before realloc, which may move or release the old block. If realloc fails, the old
    // block and its size remain valid.
    const size_t oldSize = header->size;
    void* moved = std::realloc(header, sizeof(BlockHeader) + bytes);
    if (moved == nullptr)
        return nullptr;
    header = static_cast<BlockHeader*>(moved);
    if (bytes > oldSize)
        std::memset(static_cast<unsigned char*>(BytesOf(header)) + oldSize, 0, bytes - oldSize);
    header->size = bytes;
    return BytesOf(header);
}

void PlatMemFree(void* pointer)
{
    if (BlockHeader* header = HeaderOfPointer(pointer))
        FreeBlock(header);
}

int32_t PlatZeroMemory(void* buffer, size_t n)
{
    std::memset(buffer, 0, n);
    return kPlatOk;
}

size_t PlatCopyMemory(const void* source, void* destination, size_t n)
{
    std::memmove(destination, source, n);
    return n;
}

int32_t PlatAllocGuarded(size_t n, HGLOBAL* handle)
{
    *handle = nullptr;
    // For n = 10 and an alignment of 16 this is 20, making 30 bytes: 12 of padding, a guard, the
    // caller's 10 and a second guard.
    constexpr size_t kExtra = kGuardOffset + 2 * sizeof kPlatGuardWord;
    if (n > SIZE_MAX - kExtra)
        return kPlatNoMemory;
    BlockHeader* header = NewBlock(n + kExtra, false);
    if (header == nullptr)
        return kPlatNoMemory;
    unsigned char* guard = LeadingGuard(header);
    WriteGuard(guard);
    WriteGuard(guard + sizeof kPlatGuardWord + n);
    *handle = header;
    return kPlatOk;
}

// Both failures leave *pointer null, and the trailing guard is not compared.
int32_t PlatLockGuarded(HGLOBAL handle, void** pointer)
{
    *pointer = nullptr;
    BlockHeader* header = HeaderOf(handle);
    if (header == nullptr)
        return kPlatNoMemory;
    unsigned char* guard = LeadingGuard(header);
    if (std::memcmp(guard, &kPlatGuardWord, sizeof kPlatGuardWord) != 0)
        return kPlatDamagedGuard;
    *pointer = guard + sizeof kPlatGuardWord;
    return kPlatOk;
}

int32_t PlatUnlock(HGLOBAL)
{
    return kPlatOk;
}

int32_t PlatFree(HGLOBAL handle)
{
    if (BlockHeader* header = HeaderOf(handle))
        FreeBlock(header);
    return kPlatOk;
}

int32_t PlatQueryHandle(HGLOBAL)
{
    return kPlatOk;
}
