/*
 * Turns the arguments of a drawing call into the state used for its output: buffer, clip, raster
 * operation, pen, brush and line thickening. The target is settled first, because the page bounds
 * and the brush both come from its buffer. Colours later reads the mode and pen colour stored
 * here, so setup has to succeed before it is called.
 */
#include "render/output/rb_draw_setup.h"

#include <algorithm>

#include "render/buffer/render_buffer.h"
#include "render/rb_status.h"

namespace qx::render {
namespace {

constexpr BYTE kRop3OfRop2[16] = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                  0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
constexpr WORD kRop2Black = 1, kRop2Nop = 11, kRop2White = 16;

// The flag forces thickening. Otherwise one axis decides, x in mode 0 and y in the others: a page
// at 600 against a GDI resolution of 300 thickens.
bool Thicken(const RenderBuffer& buffer, const DeviceContext* dc)
{
    if (dc->dwFlags & kDCFlagThickenLine)
        return true;
    const PAGESTUFFtag& page = buffer.Page();
    return buffer.Mode() == 0 ? page.xRes > page.xGdiRes : page.yRes > page.yGdiRes;
}

} // namespace

BYTE RBRop3OfRop2(WORD rop2)
{
    // Codes count from 1, so 1 to 16 map to entries 0 to 15; other values fall back to 0x88, the
    // same operation that RBSetupDraw uses without a mode.
    return rop2 >= 1 && rop2 <= 16 ? kRop3OfRop2[rop2 - 1] : 0x88;
}

void RBDrawState::Colours(RBBand& band, bool pen) const
{
    if (mode == nullptr) {
        band.SetColors(2, 0x000000, 0xFFFFFF);
        return;
    }
    band.SetColors(static_cast<BYTE>(mode->bkMode), pen ? penColour : mode->TextColor, mode->bkColor);
}

int RBSetupDraw(const RBOutputArgs& args, RBDrawState& state)
{
    DeviceContext* dc = nullptr;
    RenderBuffer* buffer = nullptr;
    const int32_t target = RBSelectTarget(args.handle, args.target, &dc, &buffer);
    // Both early returns come before the first write to state, so a refused or failed call leaves
    // it as it was.
    if (target < 0)
        return kSetupRefused;
    if (RBFailed(dc) || buffer == nullptr || !buffer->Usable())
        return kSetupFailed;
    state.buffer = buffer;
    state.readyMade = target == 1;
    const PAGESTUFFtag& page = buffer->Page();
    state.clip = {0, 0, page.sWidth, static_cast<SHORT>(page.wRows)};
    if (args.clip != nullptr) {
        // The complex-region test needs the system's device context, which is not there.
        state.clip = {std::max(state.clip.left, args.clip->left), std::max(state.clip.top, args.clip->top),
                      std::min(state.clip.right, args.clip->right), std::min(state.clip.bottom, args.clip->bottom)};
    }
    state.mode = args.mode;
    state.userStyle = args.penStyle;
    state.penColour = args.pen != nullptr ? args.pen->pen.colour : 0;
    if (args.mode != nullptr) {
        state.rop3 = RBRop3OfRop2(args.mode->Rop2);
        const WORD rop2 = args.mode->Rop2;
        // These three operations take neither pen nor brush: the pen becomes null and PutBrush is
        // not called, so state.brush keeps its value from before the call, as it does for a hollow
        // brush.
        if (rop2 == kRop2Black || rop2 == kRop2Nop || rop2 == kRop2White) {
            state.penKind = kPenNull;
        } else {
            state.penKind = static_cast<BYTE>(args.pen != nullptr ? args.pen->pen.style : kPenNull);
            if (args.brush != nullptr && args.brush->record.brush.wStyle != kBrushHollow)
                state.brush = buffer->PutBrush(*args.brush);
        }
    } else {
        state.rop3 = 0x88;
        state.penKind = static_cast<BYTE>(args.pen != nullptr ? args.pen->pen.style : kPenNull);
    }
    state.thicken = Thicken(*buffer, dc);
    return 0;
}

} // namespace qx::render
