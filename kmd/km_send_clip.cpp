/*
 * Turns a clip object into KM_CLIP chunks: a trivial or rectangular clip becomes one chunk with
 * its bounds, a complex region as many as its batches need. Both routes build their chunks in
 * SendRects. KMReportError, which the other senders use too, sends a failure and returns its value
 * so that they can pass it straight on.
 */
#include <algorithm>
#include <cstring>

#include "kmd/km_senders.h"
#include "kmd/km_writer.h"

namespace {

// What CLIPOBJ_bEnum fills: a count and up to one batch of rectangles.
struct RectBatch {
    ULONG c;
    RECTL rects[kKMClipBatch];
};
static_assert(sizeof(RectBatch) == 324);

// The rectangles follow the 17-byte head unaligned.
int32_t SendRects(KMPDEV* pdev, const CLIPOBJ* clip, const RECTL* rects, DWORD count, DWORD remaining)
{
    BYTE chunk[sizeof(KM_CLIP_PACKET) + kKMClipBatch * sizeof(RECTL)];
    // Three rectangles give 17 + 3 * 16 = 65 bytes. count must not exceed kKMClipBatch, the room
    // chunk has.
    const DWORD size = sizeof(KM_CLIP_PACKET) + count * sizeof(RECTL);
    const KM_CLIP_PACKET head{KM_CLIP, clip->iUniq, clip->fjOptions, size, count};
    std::memcpy(chunk, &head, sizeof head);
    std::memcpy(chunk + sizeof head, rects, count * sizeof(RECTL));
    return KMWritePacket(pdev, chunk, size, remaining, TRUE);
}

// A region goes out in batches of at most 20 rectangles, one chunk each.
int32_t SendRegion(KMPDEV* pdev, CLIPOBJ* clip, DWORD remaining)
{
    CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, kKMClipEnumLimit);
    RectBatch batch;
    BOOL more = TRUE;
    while (more) {
        // Cleared so that a call that fills in nothing yields an empty batch, not the previous
        // count again.
        batch.c = 0;
        more = CLIPOBJ_bEnum(clip, sizeof batch, reinterpret_cast<ULONG*>(&batch));
        const DWORD count = std::min<DWORD>(batch.c, kKMClipBatch);
        // While more rectangles are due, 1 says that the group goes on; the last chunk carries the
        // caller's count. In full batches, 45 rectangles go out as 20, 20 and 5.
        if (const int32_t status = SendRects(pdev, clip, batch.rects, count, more ? 1 : remaining))
            return status;
    }
    return 0;
}

} // namespace

int32_t KMSendClip(KMPDEV* pdev, CLIPOBJ* clip, DWORD remaining)
{
    if (clip == nullptr)
        return KMReportError(pdev, kKMMissingObject);
    switch (clip->iDComplexity) {
    case DC_TRIVIAL:
    case DC_RECT:
        return SendRects(pdev, clip, &clip->rclBounds, 1, remaining);
    case DC_COMPLEX:
        return SendRegion(pdev, clip, remaining);
    default:
        return 0;
    }
}

int32_t KMReportError(KMPDEV* pdev, int32_t value)
{
    KMSendError(pdev, value);
    return value;
}
