// BitBlt, StretchBlt and CopyBits of the graphics engine on the 16-bit interface.
#include "ddi/ddi_job.h"
#include "ddi/draw/drawmode.h"
#include "ddi/draw/geometry.h"
#include "ddi/draw/mapping.h"
#include "ddi/draw/nt_objects.h"
#include "ddi/draw/surfaces.h"
#include "ddi/draw/win16.h"
#include "inc/km_packets.h"
#include "inc/rop3_codes.h"

namespace ddi::draw {
namespace {

constexpr DWORD kSrcCopy = 0xCCCC;
// The ternary operation 0xAA, which leaves the destination as it is.
constexpr DWORD kBackgroundKeeps = 0x00AA0029;


BOOL BlitImage(DeviceContext* dc, KMSurface* source, const ClipRecord* clip, const Rect32& t, const Point32& s,
               DDIBrush* brush, DRAWMODE& mode, DWORD rop4, DWORD imageFlag)
{
    PreparedImage image;
    if (!PrepareImage(source, CodecHookOf(dc), image))
        return FALSE;
    mode.Rop2 = kRop2CopyPen;
    mode.bkMode = kOpaque;
    const LONG height = image.Info()->bmiHeader.biHeight;
    const SHORT x = DDIClamp16(t.left), y = DDIClamp16(t.top);
    // Widened before the subtraction, because the extent between two 32-bit edges can overflow a
    // LONG; only the result is clamped to 16 bits.
    const SHORT w = DDIClamp16(int64_t{t.right} - t.left), h = DDIClamp16(int64_t{t.bottom} - t.top);
    const SHORT srcX = DDIClamp16(s.x);
    // The source point counts rows from the top, the 16-bit call from the bottom of the image.
    // With a height of 100, s.y 10 and a target from 20 to 50 this gives 100 + 20 - 10 - 50 = 60:
    // bottom-up rows 60 to 89 are rows 10 to 39 from the top.
    const SHORT srcY = DDIClamp16(int64_t{height} + t.top - s.y - t.bottom);
    PerClipRect(clip, mode, [&](KVRECT* rect) {
        StretchDIBitsWin16(dc, 0, x, y, w, h, static_cast<WORD>(srcX), static_cast<WORD>(srcY), static_cast<WORD>(w),
                           static_cast<WORD>(h), image.bits, image.Info(), nullptr, DDIRop3Code(rop4), brush, &mode,
                           rect, static_cast<LONG>(imageFlag));
    });
    return TRUE;
}

} // namespace

DWORD DDIRop3Code(DWORD rop4)
{
    return rop3::Code(static_cast<uint8_t>(rop4 & 0xFF));
}

DWORD DDIRop3BackgroundCode(DWORD rop4)
{
    return rop3::Code(static_cast<uint8_t>((rop4 >> 8) & 0xFF));
}

BOOL MapBitBlt(DeviceContext* dc, KMSurface* source, const ClipRecord* clip, const std::optional<Rect32>& target,
               const std::optional<Point32>& sourcePoint, const KMBrush* brush, DWORD rop4, DWORD imageFlag)
{
    // Bits 16 to 23 of the 32-bit code hold the operation's index: 0xCCCC gives 0x00CC0020 and so
    // 0xCC.
    BYTE r3 = static_cast<BYTE>(DDIRop3Code(rop4) >> 16);
    const bool readsSource = rop3::ReadsSource(r3);
    if (readsSource && (source == nullptr || !sourcePoint))
        return FALSE;
    KMBrush local{};
    const KMBrush* use = nullptr;
    // Black and white fills need no brush from the caller: a solid local one is drawn with the
    // pattern copy 0xF0 instead.
    if (r3 == 0x00 || r3 == 0xFF) {
        local = {r3 == 0x00 ? 0u : kWhite, kKMBrushSolid, 0, 0, 0, nullptr, nullptr};
        use = &local;
        r3 = 0xF0;
    } else if (rop3::ReadsPattern(r3)) {
        // A pattern operation without a brush draws nothing and still counts as success, even when
        // the target is missing too.
        if (brush == nullptr)
            return TRUE;
        use = brush;
    }
    if (!target)
        return FALSE;
    const RealizedBrush realized(dc, use);
    DRAWMODE mode = MakeDrawMode(0, 0, use != nullptr ? use->background : kWhite, use != nullptr ? use->foreground : 0);
    if (readsSource)
        return BlitImage(dc, source, clip, *target, *sourcePoint, realized.get(), mode, rop4, imageFlag);
    // Without a source, bits 0 and 1 are the results for a pattern bit of 0, and bits 4 and 5
    // those for 1; packed together and counted from 1 they form the binary operation. 0xF0 gives
    // 12 + 0 + 1 = 13, a copy, and 0x5A gives 4 + 2 + 1 = 7, an exclusive or.
    mode.Rop2 = static_cast<WORD>(((r3 >> 2) & 0x0C) + (r3 & 0x03) + 1);
    mode.bkMode = DDIRop3BackgroundCode(rop4) == kBackgroundKeeps ? kTransparent : kOpaque;
    const KVPOINT corners[2] = {{DDIClamp16(target->left), DDIClamp16(target->top)},
                                {DDIClamp16(target->right), DDIClamp16(target->bottom)}};
    PerClipRect(clip, mode, [&](KVRECT* rect) {
        KVPOINT copy[2] = {corners[0], corners[1]};
        Output(dc, kStyleRectangle, 2, copy, nullptr, realized.get(), &mode, rect, nullptr);
    });
    return TRUE;
}

BOOL MapStretchBlt(DeviceContext* dc, KMSurface* source, const ClipRecord* clip, const std::optional<Rect32>& target,
                   const std::optional<Rect32>& sourceRect)
{
    if (source == nullptr)
        return TRUE;
    if (!target || !sourceRect)
        return FALSE;
    PreparedImage image;
    if (!PrepareImage(source, CodecHookOf(dc), image))
        return FALSE;
    DRAWMODE mode = MakeDrawMode(kRop2CopyPen, kOpaque, kWhite, 0);
    const Rect32& t = *target;
    const Rect32& s = *sourceRect;
    const LONG height = image.Info()->bmiHeader.biHeight;
    const SHORT x = DDIClamp16(t.left), y = DDIClamp16(t.top);
    const SHORT w = DDIClamp16(int64_t{t.right} - t.left), h = DDIClamp16(int64_t{t.bottom} - t.top);
    // As in BlitImage, the origin moves to the bottom: for a height of 100 and a source from 10 to
    // 40, srcY is 60.
    const SHORT srcX = DDIClamp16(s.left), srcY = DDIClamp16(int64_t{height} - s.bottom);
    const SHORT srcW = DDIClamp16(int64_t{s.right} - s.left), srcH = DDIClamp16(int64_t{s.bottom} - s.top);
    PerClipRect(clip, mode, [&](KVRECT* rect) {
        StretchDIBitsWin16(dc, 0, x, y, w, h, static_cast<WORD>(srcX), static_cast<WORD>(srcY), static_cast<WORD>(srcW),
                           static_cast<WORD>(srcH), image.bits, image.Info(), nullptr, DDIRop3Code(kSrcCopy), nullptr,
                           &mode, rect, 0);
    });
    return TRUE;
}

BOOL MapCopyBits(DeviceContext* dc, KMSurface* source, const ClipRecord* clip, const std::optional<Rect32>& target,
                 const std::optional<Point32>& sourcePoint)
{
    // A null source is refused here, because MapStretchBlt would report it as success.
    if (source == nullptr || !target || !sourcePoint)
        return FALSE;
    const Rect32& t = *target;
    // The source takes the target's size, so that the stretch is one to one.
    const Rect32 from{sourcePoint->x, sourcePoint->y, static_cast<LONG>(int64_t{sourcePoint->x} + t.right - t.left),
                      static_cast<LONG>(int64_t{sourcePoint->y} + t.bottom - t.top)};
    return MapStretchBlt(dc, source, clip, target, from);
}

} // namespace ddi::draw
