/*
 * Turns the watermark fields of the job's DEVMODE copy into a record ready for drawing. The size
 * is scaled to the drawing resolution, the packed settings word is split into rotation and spread,
 * and the two strings are copied with a terminator. With any null argument the record is left
 * untouched.
 */
#include "ddi/watermark.h"

#include <algorithm>

namespace ddi {
namespace {

constexpr DWORD kFaceChars = 32;
constexpr DWORD kTextChars = 45;

// A wide text field of the DEVMODE copy into `out`, cut to fit, always terminated.
void CopyText(const DeviceContext& dc, DWORD offset, DWORD fieldChars, WCHAR* out, size_t outChars)
{
    // One place is kept for the terminator: 32 characters go into a 50-character buffer and the
    // null lands at index 32.
    const size_t chars = std::min<size_t>(fieldChars, outChars - 1);
    for (size_t i = 0; i < chars; ++i) {
        out[i] = DevmodeField<WCHAR>(dc, offset + static_cast<DWORD>(2 * i));
        if (out[i] == 0)
            return;
    }
    out[chars] = 0;
}

} // namespace

void DDIPrepareWatermark(const DeviceContext* dc, DDIWatermark* watermark, const PUBLICPAGEDATA* pd)
{
    if (dc == nullptr || watermark == nullptr || pd == nullptr)
        return;
    *watermark = DDIWatermark{};
    const WORD settings = DevmodeField<WORD>(*dc, kWatermarkSettingsAt);
    const WORD size = DevmodeField<WORD>(*dc, kWatermarkSizeAt);
    // A size of 72 with wDrawRes 600 and xGdiRes 300 gives 144. The product is taken in 32 bits
    // because it can exceed a WORD.
    watermark->height = pd->xGdiRes != 0 ? static_cast<WORD>(DWORD{size} * pd->wDrawRes / pd->xGdiRes) : 0;
    const bool horizontal = (settings & 0x1000) != 0;
    const bool custom = (settings & 0x2000) != 0;
    // Nine bits hold up to 511, so values from 360 on are possible and count as 0 below.
    const WORD angle = settings & 0x1FF;
    // Settings 0x202D give a custom angle of 45 with both flags set; 0x2000 gives angle 0 and no
    // rotation.
    if (custom && !horizontal) {
        const SHORT customAngle = angle >= 360 ? 0 : static_cast<SHORT>(angle);
        watermark->angle = customAngle;
        watermark->rotated = watermark->customAngle = customAngle != 0 ? 1 : 0;
    } else {
        // Only horizontal without custom is unrotated. The other combinations set rotated but
        // leave angle and customAngle at 0.
        watermark->rotated = horizontal && !custom ? 0 : 1;
    }
    watermark->spread = (settings & kWatermarkSpread) != 0 ? 1 : 0;
    watermark->color = DevmodeField<DWORD>(*dc, kWatermarkColourAt);
    CopyText(*dc, kWatermarkFaceAt, kFaceChars, watermark->faceName, std::size(watermark->faceName));
    CopyText(*dc, kWatermarkTextAt, kTextChars, watermark->text, std::size(watermark->text));
    watermark->style = DevmodeField<BYTE>(*dc, kWatermarkStyleAt);
}

} // namespace ddi
