#include "common/csmemfunc.h"

#include <cstring>

namespace {

const BYTE* Bytes(const void* p)
{
    return static_cast<const BYTE*>(p);
}

BYTE* Bytes(void* p)
{
    return static_cast<BYTE*>(p);
}

// Length up to and including the last byte that differs from `fill`; 0 when none does.
// Whole words are skipped first: rows are mostly blank at their ends.
DWORD LengthToLastOther(const BYTE* p, DWORD n, BYTE fill)
{
    const uint64_t pattern = fill * 0x0101010101010101ull;
    DWORD end = n;
    while (end >= sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, p + end - sizeof(word), sizeof(word));
        if (word != pattern)
            break;
        end -= sizeof(word);
    }
    while (end > 0 && p[end - 1] == fill)
        --end;
    return end;
}

// dest[i] = op(dest[i], a[i], b[i]) a word at a time, then the remaining bytes: row work
// runs once per plane row, and this is about four times as fast as a byte loop.
template <class Op>
void CombineWords(BYTE* dest, const BYTE* a, const BYTE* b, DWORD n, Op op)
{
    DWORD i = 0;
    for (; i + sizeof(uint64_t) <= n; i += sizeof(uint64_t)) {
        uint64_t d, x, y;
        std::memcpy(&d, dest + i, sizeof(d));
        std::memcpy(&x, a + i, sizeof(x));
        std::memcpy(&y, b + i, sizeof(y));
        d = op(d, x, y);
        std::memcpy(dest + i, &d, sizeof(d));
    }
    for (; i < n; ++i)
        dest[i] = static_cast<BYTE>(op(dest[i], a[i], b[i]));
}

bool RangeFits(const void* p, DWORD n)
{
    return p != nullptr && reinterpret_cast<uintptr_t>(p) <= UINTPTR_MAX - n;
}

} // namespace

void CSZeroMemory(void* p, DWORD n)
{
    if (p != nullptr)
        std::memset(p, 0, n);
}

void CSSetMemory(void* p, DWORD n, BYTE value)
{
    if (p != nullptr)
        std::memset(p, value, n);
}

void CSCopyMemory(const void* source, void* dest, DWORD n)
{
    if (source != nullptr && dest != nullptr)
        std::memmove(dest, source, n);
}

void* CSMoveMemory(const void* source, void* dest, DWORD n)
{
    CSCopyMemory(source, dest, n);
    return dest;
}

int32_t CSCompareMemory(const void* a, const void* b, DWORD n)
{
    if (n == 0 || a == b)
        return 0;
    if (a == nullptr || b == nullptr)
        return a == nullptr ? -1 : 1;
    const int difference = std::memcmp(a, b, n);
    return difference == 0 ? 0 : (difference < 0 ? -1 : 1);
}

void CSFlipMemory(void* dest, const void* source, DWORD n)
{
    if (dest != nullptr && source != nullptr)
        CombineWords(Bytes(dest), Bytes(source), Bytes(source), n, [](uint64_t, uint64_t a, uint64_t) { return ~a; });
}

void CSOrMemory(void* dest, const void* source, DWORD n)
{
    if (dest != nullptr && source != nullptr)
        CombineWords(Bytes(dest), Bytes(source), Bytes(source), n, [](uint64_t d, uint64_t a, uint64_t) { return d | a; });
}

void CSMergeOrMemory(void* dest, const void* a, const void* b, DWORD n)
{
    if (dest != nullptr && a != nullptr && b != nullptr)
        CombineWords(Bytes(dest), Bytes(a), Bytes(b), n, [](uint64_t d, uint64_t x, uint64_t y) { return d | x | y; });
}

DWORD CSIsAllZeros(const void* p, DWORD n)
{
    return p == nullptr ? 0 : LengthToLastOther(Bytes(p), n, 0x00);
}

DWORD CSIsAllFFs(const void* p, DWORD n)
{
    return p == nullptr ? 0 : LengthToLastOther(Bytes(p), n, 0xFF);
}

DWORD CSBytesLeftInSeg(const void* p)
{
    // One less than the bytes left, so that the top of the address space does not wrap to 0.
    const uintptr_t lastOffset = UINTPTR_MAX - reinterpret_cast<uintptr_t>(p);
    return lastOffset >= 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(lastOffset + 1);
}

BYTE* CSMakeNormalPointer(BYTE* p, LONG offset, DWORD)
{
    return p + offset;
}

BOOL CSIsValidReadPtr(const void* p, DWORD n)
{
    return RangeFits(p, n) ? TRUE : FALSE;
}

BOOL CSIsValidWritePtr(void* p, DWORD n)
{
    return RangeFits(p, n) ? TRUE : FALSE;
}
