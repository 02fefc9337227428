#include "ddi/packet_gather.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/page_populator.h"
#include "common/parallel_stripes.h"
#include "inc/huge_pages.h"
#include "inc/km_packets.h"

namespace ddi {
namespace {

constexpr DWORD kBulkTotalAt = 12;
constexpr DWORD kBulkContinuationsAt = 38;
constexpr DWORD kBulkHeaderMin = kBulkContinuationsAt + 4;
constexpr DWORD kErrorNoticeSize = 12;
// The bulk data block is taken at once for announcements up to a page image's size, so the
// bits are copied once into huge pages; past that it grows with the bytes that arrive, up to
// the announced total. An announcement alone touches none of the block: untouched pages cost
// no memory.
constexpr size_t kBulkInitialBytes = size_t{64} << 20;
// A fresh data block this large is made present by helper threads once its continuations
// arrive, at most the lead ahead of them.
constexpr size_t kPopulatedBulkBytes = size_t{4} << 20;
constexpr size_t kPopulateLead = size_t{8} << 20;

DWORD ReadU32(const BYTE* bytes, DWORD at)
{
    DWORD value;
    std::memcpy(&value, bytes + at, sizeof value);
    return value;
}

void WriteU32(BYTE* bytes, DWORD at, DWORD value)
{
    std::memcpy(bytes + at, &value, sizeof value);
}

bool IsErrorNotice(const BYTE* chunk, DWORD size)
{
    return size == kErrorNoticeSize && (ReadU32(chunk, 0) & ~kKMGroupComplete) == KM_ERROR &&
           ReadU32(chunk, 8) == kKMErrorMarker;
}

BYTE* CopyOf(const BYTE* chunk, DWORD size)
{
    auto* copy = static_cast<BYTE*>(std::malloc(size == 0 ? 1 : size));
    if (copy != nullptr && size != 0)
        std::memcpy(copy, chunk, size);
    return copy;
}

void Enter(DDISpoolJobState& state, BYTE* chunk, DWORD size)
{
    state.chunks[state.chunkCount] = chunk;
    state.chunkSizes[state.chunkCount] = size;
    ++state.chunkCount;
}

GatherResult Refused(int32_t status)
{
    return {Gathered::Refused, 0, false, status};
}

// Whether chunk `i` of the first `count` is a bulk header, its data block the next chunk.
bool BulkHeaderAt(const DDISpoolJobState& state, WORD i, WORD count)
{
    return i + 1 < count && (ReadU32(state.chunks[i], 0) & kKMBulkHeader) != 0;
}

// Whether an earlier transfer of the group ended short of its announced total.
bool HoldsShortBlock(const DDISpoolJobState& state)
{
    for (WORD i = 0; i < state.chunkCount; ++i) {
        if (!BulkHeaderAt(state, i, state.chunkCount))
            continue;
        if (state.chunkSizes[i + 1] != ReadU32(state.chunks[i], kBulkTotalAt))
            return true;
        ++i;
    }
    return false;
}

// The type word decides: pending, dropped or complete. The group's type is its first chunk's.
GatherResult Completion(const DDISpoolJobState& state, DWORD typeWord, bool byBulk)
{
    if ((typeWord & kKMGroupComplete) == 0)
        return {Gathered::Pending, 0, byBulk, 0};
    const DWORD groupType = ReadU32(state.chunks[0], 0) & ~kKMGroupComplete;
    if ((typeWord & KM_CANCELGROUP) != 0)
        return {Gathered::Dropped, groupType, byBulk, 0};
    return {Gathered::Complete, groupType, byBulk, 0};
}

size_t BulkCapacity(size_t held, size_t total)
{
    return std::min(total, std::max(kBulkInitialBytes, std::bit_ceil(std::max<size_t>(held, 1))));
}

// Room for `more` bytes after `held` in the data block; false without memory.
bool MakeRoom(BYTE*& block, size_t held, size_t more, size_t total)
{
    const size_t capacity = BulkCapacity(held, total);
    if (held + more <= capacity)
        return true;
    const size_t grown = BulkCapacity(held + more, total);
    // A fresh block advised before the held bytes move in, rather than realloc, whose copy
    // would touch the new pages before the advice.
    auto* bigger = static_cast<BYTE*>(std::malloc(grown));
    if (bigger == nullptr)
        return false;
    qx::AdviseHugePages(bigger, grown);
    std::memcpy(bigger, block, held);
    std::free(block);
    block = bigger;
    return true;
}

void StopPopulating(DDISpoolJobState& state)
{
    delete state.bulkPopulator;
    state.bulkPopulator = nullptr;
}

void StartPopulating(DDISpoolJobState& state, BYTE* block, size_t bytes)
{
    StopPopulating(state);
    const unsigned helpers = qx::StripeWorkers() - 1;
    if (helpers == 0 || bytes < kPopulatedBulkBytes)
        return;
    state.bulkPopulator = new (std::nothrow) qx::PagePopulator(block, bytes, helpers, kPopulateLead);
}

GatherResult Continuation(DDISpoolJobState& state, const BYTE* chunk, DWORD size)
{
    if (state.chunkCount < 2)
        return Refused(kDDIFault);
    --state.continuationsLeft;
    const WORD last = static_cast<WORD>(state.chunkCount - 1);
    BYTE* header = state.chunks[last - 1];
    const DWORD total = ReadU32(header, kBulkTotalAt);
    const DWORD held = state.chunkSizes[last];
    if (size > total - held)
        return Refused(kDDIFault);
    if (!MakeRoom(state.chunks[last], held, size, total))
        return Refused(kDDINoMemory);
    // A fresh block that never grows is made present from its first bytes on, never on the
    // announcement alone.
    if (held == 0 && size != 0 && state.chunks[last] != state.lentBulk && BulkCapacity(0, total) == total)
        StartPopulating(state, state.chunks[last], total);
    if (size != 0)
        std::memcpy(state.chunks[last] + held, chunk, size);
    state.chunkSizes[last] = held + size;
    if (state.bulkPopulator != nullptr) {
        state.bulkPopulator->Reached(held + size);
        if (held + size == total || state.continuationsLeft == 0)
            StopPopulating(state);
    }
    if ((ReadU32(header, 0) & kKMBulkHeader) == 0 || state.continuationsLeft != 0)
        return {};
    DWORD typeWord = ReadU32(header, 0);
    if (state.completeAfterBulk == 1) {
        typeWord |= kKMGroupComplete;
        WriteU32(header, 0, typeWord);
        state.completeAfterBulk = 0;
    }
    if (state.chunkSizes[last] != total)
        return {};
    return Completion(state, typeWord, true);
}

// A data block of at least `room` bytes: the spare one when it is large enough and the
// transfer's whole total, so that it never grows.
BYTE* TakeDataBlock(DDISpoolJobState& state, size_t room, size_t total)
{
    if (state.spareBulk != nullptr && state.spareBulkBytes >= room && room == total) {
        state.lentBulk = state.spareBulk;
        state.lentBulkBytes = state.spareBulkBytes;
        state.spareBulk = nullptr;
        state.spareBulkBytes = 0;
        return state.lentBulk;
    }
    auto* block = static_cast<BYTE*>(std::malloc(room));
    qx::AdviseHugePages(block, room);
    return block;
}

// Keeps the larger of a finished data block and the spare, up to a page image's size.
void RecycleDataBlock(DDISpoolJobState& state, BYTE* block, size_t bytes)
{
    if (block == state.lentBulk) {
        bytes = state.lentBulkBytes;
        state.lentBulk = nullptr;
        state.lentBulkBytes = 0;
    }
    if (bytes > kBulkInitialBytes || bytes <= state.spareBulkBytes) {
        std::free(block);
        return;
    }
    std::free(state.spareBulk);
    state.spareBulk = block;
    state.spareBulkBytes = bytes;
}

// A header announcing no data, or data in no continuation, can never complete its group; and
// while an earlier transfer of the group lies short of its total, the group announces no more.
GatherResult BulkHeader(DDISpoolJobState& state, BYTE* chunk, DWORD size)
{
    if (size < kBulkHeaderMin || state.chunkCount + 2 > kMaxPendingChunks || ReadU32(chunk, kBulkTotalAt) == 0 ||
        ReadU32(chunk, kBulkContinuationsAt) == 0 || HoldsShortBlock(state))
        return Refused(kDDIFault);
    DWORD typeWord = ReadU32(chunk, 0);
    if ((typeWord & kKMGroupComplete) != 0) {
        typeWord &= ~kKMGroupComplete;
        WriteU32(chunk, 0, typeWord);
        state.completeAfterBulk = 1;
    }
    BYTE* copy = CopyOf(chunk, size);
    const DWORD total = ReadU32(chunk, kBulkTotalAt);
    const size_t room = std::max<size_t>(BulkCapacity(0, total), 1);
    BYTE* data = copy != nullptr ? TakeDataBlock(state, room, total) : nullptr;
    if (data == nullptr) {
        std::free(copy);
        return Refused(kDDINoMemory);
    }
    Enter(state, copy, size);
    Enter(state, data, 0);
    state.continuationsLeft = ReadU32(chunk, kBulkContinuationsAt);
    return {};
}

GatherResult PlainChunk(DDISpoolJobState& state, BYTE* chunk, DWORD size)
{
    if (state.chunkCount >= kMaxPendingChunks)
        return Refused(kDDIFault);
    const DWORD typeWord = ReadU32(chunk, 0);
    if ((typeWord & kKMGroupComplete) != 0) {
        Enter(state, chunk, size);
    } else {
        BYTE* copy = CopyOf(chunk, size);
        if (copy == nullptr)
            return Refused(kDDINoMemory);
        Enter(state, copy, size);
    }
    return Completion(state, typeWord, false);
}

} // namespace

GatherResult GatherChunk(DDISpoolJobState& state, BYTE* chunk, DWORD size)
{
    if (state.continuationsLeft != 0)
        return Continuation(state, chunk, size);
    if (IsErrorNotice(chunk, size))
        return {Gathered::ErrorNotice, 0, false, 0};
    if (size < sizeof(DWORD))
        return Refused(kDDIFault);
    if ((ReadU32(chunk, 0) & kKMBulkHeader) != 0)
        return BulkHeader(state, chunk, size);
    return PlainChunk(state, chunk, size);
}

void FreeGroup(DDISpoolJobState& state, bool completedByBulk)
{
    StopPopulating(state);
    const WORD owned = completedByBulk || state.chunkCount == 0 ? state.chunkCount
                                                                 : static_cast<WORD>(state.chunkCount - 1);
    // Every bulk header's copy is followed by its data block.
    for (WORD i = 0; i < owned; ++i) {
        const bool header = BulkHeaderAt(state, i, owned);
        if (header) {
            const DWORD total = ReadU32(state.chunks[i], kBulkTotalAt);
            RecycleDataBlock(state, state.chunks[i + 1], BulkCapacity(state.chunkSizes[i + 1], total));
        }
        std::free(state.chunks[i]);
        i += header ? 1 : 0;
    }
    for (WORD i = 0; i < state.chunkCount; ++i) {
        state.chunks[i] = nullptr;
        state.chunkSizes[i] = 0;
    }
    state.chunkCount = 0;
    state.readIndex = 0;
    state.readPos = nullptr;
}

void FreePendingChunks(DDISpoolJobState& state)
{
    FreeGroup(state, true);
    state.continuationsLeft = 0;
    state.completeAfterBulk = 0;
    std::free(state.spareBulk);
    state.spareBulk = nullptr;
    state.spareBulkBytes = 0;
    state.lentBulk = nullptr;
    state.lentBulkBytes = 0;
}

} // namespace ddi
