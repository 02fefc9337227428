// Rendered text: the engine draws the string black on white into the band, strip by strip,
// and each strip's rows go to the back end as a 1-bit bitmap with the two colours.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "kmd/km_brush.h"
#include "kmd/km_senders.h"
#include "kmd/km_text.h"
#include "kmd/km_writer.h"
#include "platform/win/last_error.h"

namespace {

constexpr BYTE kWhiteBits = 0xFF;

struct StripClip {
    CLIPOBJ* clip = EngCreateClip();
    StripClip() = default;
    StripClip(const StripClip&) = delete;
    StripClip& operator=(const StripClip&) = delete;
    ~StripClip()
    {
        if (clip != nullptr)
            EngDeleteClip(clip);
    }
};

RECTL SurfaceRect(const SURFOBJ* surface)
{
    return RECTL{0, 0, surface->sizlBitmap.cx, surface->sizlBitmap.cy};
}

// Where the strip's rows sit in the surface, in the surface's memory order.
struct StripRows {
    LONG firstByte;
    DWORD usedBytes;
    DWORD rowBytes;
    LONG rows;
};

StripRows RowsOf(const RECTL& strip)
{
    const LONG firstByte = strip.left / 8;
    const auto usedBytes = static_cast<DWORD>((strip.right + 7) / 8 - firstByte);
    return StripRows{firstByte, usedBytes, (usedBytes + 3) & ~DWORD{3}, strip.bottom - strip.top};
}

// Row i of the strip in memory order: the top row first in a top-down surface, the bottom
// row first in a bottom-up one.
BYTE* RowStart(const SURFOBJ* surface, const RECTL& strip, const StripRows& rows, LONG i)
{
    const bool topDown = (surface->fjBitmap & BMF_TOPDOWN) != 0;
    const LONG y = topDown ? strip.top + i : strip.bottom - 1 - i;
    return static_cast<BYTE*>(surface->pvScan0) + static_cast<intptr_t>(y) * surface->lDelta + rows.firstByte;
}

bool IsOneBitBitmap(const SURFOBJ* surface)
{
    return surface->iType == STYPE_BITMAP && surface->iBitmapFormat == BMF_1BPP;
}

// The strip's bits as a bitmap packet, then the copied bytes whitened again. A strip that
// cannot be sent is skipped.
void SendStrip(KMPDEV* pdev, const KMTextCall& call, const RECTL& strip)
{
    SURFOBJ* target = call.target;
    if (!IsOneBitBitmap(target)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    const StripRows rows = RowsOf(strip);
    const uint64_t size = sizeof(KM_TEXTOUT_PACKET) + uint64_t{rows.rowBytes} * static_cast<uint64_t>(rows.rows);
    std::unique_ptr<BYTE[]> packet(size <= UINT32_MAX ? new (std::nothrow) BYTE[size]() : nullptr);
    if (!packet)
        return;
    KM_TEXTOUT_PACKET head{};
    head.dwType = KM_TEXTOUT;
    head.cjSize = static_cast<DWORD>(size);
    head.dwKind = kKMTextBitmap;
    head.rclText = strip;
    head.crForeground = KMSwapRedBlue(call.foreground->iSolidColor);
    head.crOpaque = call.opaque != nullptr ? KMSwapRedBlue(call.opaque->iSolidColor) : 0;
    std::memcpy(packet.get(), &head, sizeof head);
    for (LONG i = 0; i < rows.rows; ++i)
        std::memcpy(packet.get() + sizeof head + size_t{rows.rowBytes} * i, RowStart(target, strip, rows, i),
                    rows.usedBytes);
    if (KMWritePacket(pdev, packet.get(), head.cjSize, 0, TRUE) != 0)
        return;
    for (LONG i = 0; i < rows.rows; ++i)
        std::memset(RowStart(target, strip, rows, i), kWhiteBits, rows.usedBytes);
}

// The engine renders the string into the strip only, black on white.
bool RenderStrip(KMPDEV* pdev, const KMTextCall& call, const RECTL& strip)
{
    StripClip stripClip;
    CLIPOBJ* clip = stripClip.clip;
    if (clip == nullptr)
        return false;
    clip->iUniq = 0;
    clip->rclBounds = strip;
    clip->iDComplexity = DC_RECT;
    clip->iFComplexity = FC_RECT;
    clip->iMode = TC_RECTANGLES;
    clip->fjOptions = OC_BANK_CLIP;
    BRUSHOBJ black{kKMBlack, nullptr, 0};
    BRUSHOBJ white{kKMWhite, nullptr, 0};
    if (!EngTextOut(call.target, call.string, call.font, clip, call.extraRects, call.opaqueRect, &black, &white,
                    call.origin, call.mix))
        return false;
    SendStrip(pdev, call, strip);
    return true;
}

// The strips of one clip rectangle, each a strip height lower than the last; every strip is
// kept inside the surface before any row of it is touched.
bool RenderRect(KMPDEV* pdev, const KMTextCall& call, const RECTL& rect)
{
    const int64_t stripHeight = pdev->band.cyStrip;
    if (stripHeight <= 0)
        return true;
    const RECTL surface = SurfaceRect(call.target);
    for (int64_t top = rect.top;; top += stripHeight) {
        const int64_t bottom = std::min<int64_t>(top + stripHeight, INT32_MAX);
        RECTL strip{0, static_cast<LONG>(top), call.target->sizlBitmap.cx, static_cast<LONG>(bottom)};
        if (KMIntersectRect(&strip, &strip, &rect) && KMIntersectRect(&strip, &strip, &surface) &&
            !RenderStrip(pdev, call, strip))
            return false;
        if (bottom >= rect.bottom)
            return true;
    }
}

bool RenderRegion(KMPDEV* pdev, const KMTextCall& call, const RECTL& background)
{
    struct {
        ULONG c;
        RECTL rect;
    } batch;
    static_assert(sizeof batch == 20);
    CLIPOBJ_cEnumStart(call.clip, FALSE, CT_RECTANGLES, CD_ANY, kKMClipEnumLimit);
    BOOL more = TRUE;
    while (more) {
        batch.c = 0;
        more = CLIPOBJ_bEnum(call.clip, sizeof batch, reinterpret_cast<ULONG*>(&batch));
        RECTL rect{};
        if (batch.c != 0 && KMIntersectRect(&rect, &batch.rect, &background) && !RenderRect(pdev, call, rect))
            return false;
    }
    return true;
}

// A surface that claims a size but has no rows to draw in.
bool LacksBits(const SURFOBJ* surface)
{
    return surface->pvScan0 == nullptr && surface->sizlBitmap.cx > 0 && surface->sizlBitmap.cy > 0;
}

} // namespace

BOOL KMTextOutGlyphs(KMPDEV* pdev, const KMTextCall& call)
{
    if (LacksBits(call.target)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const RECTL& background = call.string->rclBkGround;
    const BYTE complexity = call.clip != nullptr ? call.clip->iDComplexity : DC_TRIVIAL;
    bool rendered = true;
    if (complexity == DC_TRIVIAL) {
        rendered = RenderRect(pdev, call, background);
    } else if (complexity == DC_RECT) {
        RECTL rect{};
        KMIntersectRect(&rect, &call.clip->rclBounds, &background);
        rendered = RenderRect(pdev, call, rect);
    } else if (complexity == DC_COMPLEX) {
        rendered = RenderRegion(pdev, call, background);
    }
    return rendered ? TRUE : FALSE;
}

int KMIntersectRect(RECTL* result, const RECTL* a, const RECTL* b)
{
    const RECTL meet{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                     std::min(a->bottom, b->bottom)};
    if (meet.left >= meet.right || meet.top >= meet.bottom) {
        *result = RECTL{};
        return 0;
    }
    *result = meet;
    return 1;
}
