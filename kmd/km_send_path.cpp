/*
 * Sends a path as the clipped lines the engine enumerates, packed as variable-length records into
 * KM_PATHDATA chunks. KMSendPath cancels the group for a Bézier path; otherwise it starts the
 * enumeration, and SendClipLines fills, writes and reuses one PathChunk until the engine has no
 * more. KMPathNeedsSplit runs the same enumeration without sending, to see whether the lines join.
 * The position is kept in the path object, so each pass has to start the enumeration anew.
 */
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "kmd/km_senders.h"
#include "kmd/km_writer.h"

namespace {

constexpr size_t kRecordHead = offsetof(CLIPLINE, arun);
constexpr size_t kMinRecordRoom = sizeof(CLIPLINE);
constexpr size_t kRoomPerCurve = 112;
constexpr size_t kSplitTestArea = 112;

// Room for the clip-line records of one chunk: one record per curve, and a little more.
size_t RecordRoom(ULONG curves)
{
    // Zero curves and one curve get the same room; five curves get 4 * 112 = 448 bytes on top of
    // one CLIPLINE.
    return kMinRecordRoom + kRoomPerCurve * (curves > 1 ? curves - 1 : 1);
}

class PathChunk {
public:
    explicit PathChunk(size_t room) : room_(room) {}

    bool Allocate()
    {
        bytes_.reset(new (std::nothrow) BYTE[sizeof(KM_PATHDATA_PACKET) + room_]);
        if (bytes_)
            Restart();
        return bytes_ != nullptr;
    }

    void Restart()
    {
        std::memset(bytes_.get(), 0, sizeof(KM_PATHDATA_PACKET) + room_);
        // cjSize starts at the head's size, so it serves as both the chunk's length and the offset
        // of the next record.
        head_ = KM_PATHDATA_PACKET{KM_PATHDATA, 0, sizeof(KM_PATHDATA_PACKET)};
        left_ = room_;
    }

    size_t Left() const { return left_; }
    CLIPLINE* Next() { return reinterpret_cast<CLIPLINE*>(bytes_.get() + head_.cjSize); }

    // Counts the record the engine has just written; false when it overran its room.
    bool Take()
    {
        // A record is its head plus 8 bytes for each run, so 3 runs add 24. The 64-bit product
        // keeps a large c from wrapping.
        const uint64_t length = kRecordHead + uint64_t{8} * Next()->c;
        if (length > left_)
            return false;
        ++head_.cRecords;
        head_.cjSize += static_cast<DWORD>(length);
        left_ -= length;
        return true;
    }

    int32_t Write(KMPDEV* pdev, DWORD remaining)
    {
        std::memcpy(bytes_.get(), &head_, sizeof head_);
        return KMWritePacket(pdev, bytes_.get(), head_.cjSize, remaining, TRUE);
    }

private:
    size_t room_;
    size_t left_ = 0;
    KM_PATHDATA_PACKET head_{};
    std::unique_ptr<BYTE[]> bytes_;
};

int32_t SendClipLines(KMPDEV* pdev, PATHOBJ* path, size_t room, DWORD remaining)
{
    if (sizeof(KM_PATHDATA_PACKET) + room > UINT32_MAX)
        return KMReportError(pdev, kKMNoMemory);
    PathChunk chunk(room);
    if (!chunk.Allocate())
        return KMReportError(pdev, kKMNoMemory);
    BOOL more = TRUE;
    while (more) {
        // The chunk is flushed only when another record is still due, so the final write holds at
        // least one record. The 1 says that more of the group follows.
        if (chunk.Left() < kMinRecordRoom) {
            if (const int32_t status = chunk.Write(pdev, 1))
                return status;
            chunk.Restart();
        }
        more = PATHOBJ_bEnumClipLines(path, static_cast<ULONG>(chunk.Left()), chunk.Next());
        if (!chunk.Take())
            return KMReportError(pdev, kKMMissingObject);
    }
    return chunk.Write(pdev, remaining);
}

bool SamePoint(const POINTFIX& a, const POINTFIX& b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

int32_t KMSendPath(KMPDEV* pdev, PATHOBJ* path, CLIPOBJ* clip, SURFOBJ* target, LINEATTRS* lineAttrs,
                   DWORD remaining)
{
    if (path == nullptr)
        return KMReportError(pdev, kKMMissingObject);
    if (path->fl == PO_BEZIERS) {
        // The drawing packet has already announced the path, so its group must be withdrawn before
        // the engine calls again with lines.
        if (KMSendCancelGroup(pdev) == 0)
            return kKMPathCancelled;
        return KMReportError(pdev, kKMMissingObject);
    }
    PATHOBJ_vEnumStartClipLines(path, clip, target, lineAttrs);
    return SendClipLines(pdev, path, RecordRoom(path->cCurves), remaining);
}

bool KMPathNeedsSplit(PATHOBJ* path, CLIPOBJ* clip, SURFOBJ* target, LINEATTRS* lineAttrs)
{
    if (path == nullptr || path->fl == PO_BEZIERS)
        return false;
    PATHOBJ_vEnumStartClipLines(path, clip, target, lineAttrs);
    alignas(CLIPLINE) BYTE area[kSplitTestArea];
    auto* record = reinterpret_cast<CLIPLINE*>(area);
    POINTFIX previousEnd{};
    bool first = true;
    BOOL more = TRUE;
    while (more) {
        more = PATHOBJ_bEnumClipLines(path, sizeof area, record);
        // Lines (0,0)-(10,0) and (10,0)-(10,5) join; a third starting at (20,20) does not, and the
        // answer is true.
        if (!first && !SamePoint(record->ptfxA, previousEnd))
            return true;
        previousEnd = record->ptfxB;
        first = false;
    }
    return false;
}
