// RLWriteBlock: the list store's stream parser. Record bytes arrive in any chunking; each
// record is checked by its header before anything is allocated for it, then stored as an
// exact copy in a block of its own, or packed into the shared block when record memory runs
// low. The first failure is kept: the stream is refused from then on.
#include <algorithm>
#include <cstring>

#include "render/list/rpl_store.h"
#include "render/memory/rb_services.h"
#include "render/rb_status.h"

using namespace qx::render;

namespace {

int32_t Fail(RenderPrimitiveList* list, int32_t code)
{
    list->failure = code;
    RBSetError(list->dc, code);
    return code;
}

bool IsBandRecord(const RPLRecordHeader& header)
{
    return header.wType == kRPLBand || header.wType == kRPLBandContinuation;
}

// The entry a record goes to, or a failure code.
int32_t EntryFor(RenderPrimitiveList* list, const RPLRecordHeader& header, RPLEntry** entry)
{
    const DWORD minimum = IsBandRecord(header) ? sizeof(RPLBandHeader) : sizeof(RPLRecordHeader);
    if (header.dwLength > kRPLMaxRecord)
        return kRLTooLong;
    if (header.dwLength < minimum)
        return kRLFailed;
    if (header.wType == kRPLBand) {
        if (header.wBand >= list->bandCount)
            return kRLFailed;
        *entry = &list->bands[header.wBand];
    } else {
        *entry = RLFindEntry(list, header.dwId, true);
        if (*entry == nullptr)
            return RBFailed(list->dc) ? kRBNoMemory : kRLFailed;
    }
    if (((*entry)->flags & kRPLEntryPresent) || (*entry)->swapPosition != 0)
        return kRLDuplicateId;
    return 0;
}

// Storage for a whole record: its own block while record memory is plentiful, else a place
// in the shared block (written out first when the record does not fit behind the others).
int32_t Place(RenderPrimitiveList* list, DWORD length, DWORD freeBytes, RPLEntry& entry)
{
    if (freeBytes >= kRPLOwnBlockThreshold) {
        void* address = nullptr;
        if (RBAllocate(list->dc, &entry.block, &address, kMemRecords, length) < 0)
            return kRBNoMemory;
        entry.address = static_cast<BYTE*>(address);
        return 0;
    }
    if (list->sharedBlock == nullptr) {
        void* address = nullptr;
        if (RBAllocate(list->dc, &list->sharedBlock, &address, kMemRecords, kRPLSharedBlock) < 0)
            return kRBNoMemory;
        list->shared = static_cast<BYTE*>(address);
        list->sharedUsed = 0;
    }
    if (list->sharedUsed + length > kRPLSharedBlock && RLSwapOutShared(list) < 0)
        return kRLFailed;
    entry.address = list->shared + list->sharedUsed;
    list->sharedUsed += length;
    return 0;
}

// Files the record whose header is `header`; its header bytes are stored, the rest pending.
int32_t BeginRecord(RenderPrimitiveList* list, const BYTE* headerBytes, DWORD& freeBytes)
{
    RPLRecordHeader header;
    std::memcpy(&header, headerBytes, sizeof header);
    RPLEntry* entry = nullptr;
    if (const int32_t status = EntryFor(list, header, &entry); status < 0)
        return status;
    if (const int32_t status = Place(list, header.dwLength, freeBytes, *entry); status < 0)
        return status;
    freeBytes = freeBytes > header.dwLength ? freeBytes - header.dwLength : 0;
    entry->flags = kRPLEntryPresent;
    entry->length = header.dwLength;
    entry->swapPosition = 0;
    if (header.wType == kRPLBand) {
        list->currentBand = header.wBand;
        static_cast<RPLBandEntry*>(entry)->played = 0;
    } else {
        ++list->objectCount;
    }
    ++list->recordsReceived;
    std::memcpy(entry->address, headerBytes, sizeof header);
    list->destination = entry->address + sizeof header;
    list->pending = header.dwLength - sizeof header;
    return 0;
}

} // namespace

int32_t qx::render::RLSwapOutShared(RenderPrimitiveList* list)
{
    if (list->shared == nullptr || list->sharedUsed == 0)
        return 0;
    const LONG position = RBSwapOut(list->dc, list->shared, static_cast<WORD>(list->sharedUsed));
    if (position < 0)
        return kRLFailed;
    for (DWORD offset = 0; offset < list->sharedUsed;) {
        RPLRecordHeader header;
        std::memcpy(&header, list->shared + offset, sizeof header);
        RPLEntry* entry = header.wType == kRPLBand ? &list->bands[header.wBand] : RLFindEntry(list, header.dwId, false);
        if (entry != nullptr && entry->address == list->shared + offset) {
            entry->swapPosition = ~(static_cast<DWORD>(position) + offset);
            entry->address = nullptr;
        }
        offset += header.dwLength;
    }
    list->sharedUsed = 0;
    return 0;
}

extern "C" int32_t RLWriteBlock(RenderPrimitiveList* list, const BYTE* data, WORD length, DWORD freeBytes)
{
    if (list == nullptr || (data == nullptr && length != 0))
        return kRBBadPage;
    try {
        if (list->failure < 0)
            return list->failure;
        if (list->firstNode == nullptr)
            return Fail(list, kRLFailed);
        DWORD left = length;
        while (left > 0) {
            if (list->pending > 0) {
                const DWORD n = std::min(list->pending, left);
                std::memcpy(list->destination, data, n);
                list->destination += n;
                list->pending -= n;
                data += n;
                left -= n;
                continue;
            }
            const BYTE* header = data;
            if (list->stagedCount > 0 || left < sizeof(RPLRecordHeader)) {
                const DWORD n = std::min<DWORD>(sizeof(RPLRecordHeader) - list->stagedCount, left);
                std::memcpy(list->staged + list->stagedCount, data, n);
                list->stagedCount = static_cast<WORD>(list->stagedCount + n);
                data += n;
                left -= n;
                if (list->stagedCount < sizeof(RPLRecordHeader))
                    return 0;
                list->stagedCount = 0;
                header = list->staged;
            } else {
                data += sizeof(RPLRecordHeader);
                left -= sizeof(RPLRecordHeader);
            }
            if (const int32_t status = BeginRecord(list, header, freeBytes); status < 0)
                return Fail(list, status);
        }
        return 0;
    } catch (...) {
        return Fail(list, kRBFault);
    }
}
