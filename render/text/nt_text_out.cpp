// Text packets drawn by the operating system: each glyph of the packet is drawn with its font
// under the packet's transform onto the page's one-bit surface, and the inked rectangle is
// recorded into the page as an image whose black pixels take the text colour.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "inc/jvx_error.h"
#include "inc/km_packets.h"
#include "inc/privdevmode.h"
#include "platform/win/global_memory.h"
#include "platform/win/mul_div.h"
#include "platform/window/wingdi.h"
#include "render/buffer/render_buffer.h"
#include "render/image/rb_stretch.h"
#include "render/rb_exports.h"
#include "render/rb_status.h"
#include "render/text/nt_text.h"

namespace qx::render {
namespace {

constexpr DWORD kTransparentRop = 0xB8074A; // pattern where the source is 0, destination where 1
constexpr SHORT kRealizeBrush = 2;

// A packet whose strings and positions lie inside its stated size.
struct TextPacket {
    KM_TEXTOUT_PACKET head{};
    std::u16string face;
    std::u16string glyphs;
    std::vector<POINTL> positions;
};

// Bounds are checked against the size the packet itself states, so the caller's buffer must hold
// the fixed head and at least cjSize bytes.
bool ReadPacket(const BYTE* bytes, TextPacket& packet)
{
    if (bytes == nullptr)
        return false;
    std::memcpy(&packet.head, bytes, sizeof packet.head);
    const KM_TEXTOUT_PACKET& h = packet.head;
    // Widened so that the sums below are worked out in 64 bits. A count of 1000 needs 2000 bytes
    // of string and 8000 of positions; either one running past the stated size refuses the packet.
    const uint64_t size = h.cjSize, glyphs = h.cGlyphs;
    if (size < sizeof h || h.dpFamilyName < sizeof h || h.dpFamilyName >= size ||
        h.dpString + 2 * glyphs > size || h.dpGlyphPositions + 8 * glyphs > size)
        return false;
    // The name ends at its zero or with the packet, whichever comes first.
    for (uint64_t at = h.dpFamilyName; at + 2 <= size; at += 2) {
        char16_t c = 0;
        std::memcpy(&c, bytes + at, 2);
        if (c == 0)
            break;
        packet.face.push_back(c);
    }
    if (glyphs == 0)
        return true;
    packet.glyphs.resize(glyphs);
    packet.positions.resize(glyphs);
    std::memcpy(packet.glyphs.data(), bytes + h.dpString, 2 * glyphs);
    std::memcpy(packet.positions.data(), bytes + h.dpGlyphPositions, 8 * glyphs);
    return true;
}

// The height is in the font's design units, and the packet's transform brings it to size: an em of
// 2048 gives a height of −2048, which a factor of 64/2048 turns into 64 packet pixels. A negative
// height asks GDI for the em, not the cell height.
LOGFONTW LogicalFont(const TextPacket& packet)
{
    const KM_TEXTOUT_PACKET& h = packet.head;
    LOGFONTW font{};
    // The em as a character height; the least LONG has no negative and takes the nearest.
    font.lfHeight = h.fwdUnitsPerEm == std::numeric_limits<LONG>::min() ? std::numeric_limits<LONG>::max()
                                                                        : -h.fwdUnitsPerEm;
    // A longer name would leave no room for the closing zero, so it is left out and GDI picks a
    // face by the other fields.
    if (packet.face.size() < LF_FACESIZE)
        std::copy(packet.face.begin(), packet.face.end(), font.lfFaceName);
    font.lfCharSet = static_cast<BYTE>(h.jWinCharSet);
    font.lfPitchAndFamily = static_cast<BYTE>(h.jWinPitchAndFamily);
    font.lfWeight = (h.fsSelection & 0x20) != 0 || h.flSimBold != 0 ? FW_BOLD : FW_NORMAL;
    font.lfItalic = (h.fsSelection & 0x01) != 0 || h.flSimItalic != 0 ? 1 : 0;
    font.lfUnderline = (h.fsSelection & 0x02) != 0 ? 1 : 0;
    font.lfStrikeOut = (h.fsSelection & 0x10) != 0 ? 1 : 0;
    return font;
}

// Packet coordinates to page coordinates, per axis.
struct Scaling {
    Res_2d page;
    Res_2d packet;
    // Rounded: 100 at 600 dpi is 50 on a 300-dpi page. A packet resolution of zero leaves values
    // unscaled, and the factors below are then 1 to match.
    LONG X(LONG v) const { return packet.x != 0 && packet.x != page.x ? MulDiv(v, page.x, packet.x) : v; }
    LONG Y(LONG v) const { return packet.y != 0 && packet.y != page.y ? MulDiv(v, page.y, packet.y) : v; }
    FLOAT FactorX() const { return packet.x != 0 ? static_cast<FLOAT>(page.x) / static_cast<FLOAT>(packet.x) : 1; }
    FLOAT FactorY() const { return packet.y != 0 ? static_cast<FLOAT>(page.y) / static_cast<FLOAT>(packet.y) : 1; }
};

// Clamped because a plain cast would wrap, turning a clip edge of 40000 into −25536.
SHORT Short(LONG v)
{
    return static_cast<SHORT>(std::clamp<LONG>(v, -32768, 32767));
}

bool SetTransform(HDC dc, const TextPacket& packet, const Scaling& scaling)
{
    XFORM world{};
    std::memcpy(&world, packet.head.xform, sizeof world);
    // World transforms are accepted only in the advanced mode, so it is set first.
    SetGraphicsMode(dc, GM_ADVANCED);
    if (!SetWorldTransform(dc, &world))
        return false;
    if (scaling.page.x != scaling.packet.x || scaling.page.y != scaling.packet.y || scaling.page.x != scaling.page.y) {
        // Multiplied on the right so that the page scale applies after the packet's own transform:
        // from 600 to 300 dpi the factor is 0.5, and an em of 64 packet pixels comes out as 32.
        const XFORM scale{scaling.FactorX(), 0, 0, scaling.FactorY(), 0, 0};
        return ModifyWorldTransform(dc, &scale, MWT_RIGHTMULTIPLY) != FALSE;
    }
    return true;
}

void DrawGlyphs(HDC dc, const TextPacket& packet, const Scaling& scaling)
{
    for (size_t i = 0; i < packet.glyphs.size(); ++i) {
        // TextOutW applies the world transform to its position too, so the page point is first
        // taken back through it. With a factor of 1/64 in force, (200, 400) at 600 dpi scales to
        // (100, 200) and goes in as (6400, 12800).
        POINT at{scaling.X(packet.positions[i].x), scaling.Y(packet.positions[i].y)};
        DPtoLP(dc, &at, 1);
        TextOutW(dc, at.x, at.y, &packet.glyphs[i], 1);
    }
}

// The packet's ink rectangle on the surface; false when nothing of it is there.
bool InkRect(const NTTextSurface& s, const TextPacket& packet, const Scaling& scaling, RECT& ink)
{
    const RECTL& text = packet.head.rclText;
    // A left edge of −10 at 600 dpi scales to −5 and is recorded from 0; one of 1100 scales to 550
    // and lies off a surface 384 wide.
    ink = {std::max<LONG>(scaling.X(text.left), 0), std::max<LONG>(scaling.Y(text.top), 0), scaling.X(text.right),
           scaling.Y(text.bottom)};
    if (ink.left >= s.width || ink.top >= s.height)
        return false;
    if (ink.right >= s.width)
        ink.right = s.width - 1;
    if (ink.bottom >= s.height)
        ink.bottom = s.height - 1;
    return ink.right > ink.left && ink.bottom > ink.top;
}

// Source and destination are the same rectangle, so pixels go over one to one. The raster
// operation puts the brush, which holds the text colour, where the surface is 0 and leaves the
// page as it was where it is 1.
void Record(RBDEVICE* handle, DeviceContext* dc, NTTextSurface& s, const RECT& ink, DWORD colour, const KVRECT* clip)
{
    RBPhysBrush brush{};
    RPLLogBrush solid{kBrushSolid, colour, 0, {}};
    RBRealizeObject(handle, dc, kRealizeBrush, &solid, &brush, nullptr);
    DRAWMODE mode{};
    mode.Rop2 = 13;
    mode.bkMode = 2;
    mode.bkColor = 0x000000;
    mode.TextColor = 0xFFFFFF;
    const auto x = static_cast<SHORT>(ink.left), y = static_cast<SHORT>(ink.top);
    const auto w = static_cast<WORD>(ink.right - ink.left), h = static_cast<WORD>(ink.bottom - ink.top);
    const auto* info = static_cast<const BITMAPINFO*>(GlobalLock(s.infoBlock));
    if (info != nullptr)
        RBStretchDIBits(handle, dc, 0, x, y, w, h, static_cast<WORD>(x), static_cast<WORD>(y), w, h, s.bits, info,
                        nullptr, kTransparentRop, &brush, &mode, clip, 0, nullptr, 0);
    GlobalUnlock(s.infoBlock);
    RBRealizeObject(handle, dc, -kRealizeBrush, nullptr, &brush, nullptr);
}

// The rows just recorded, white again: rows top..bottom − 1 counted from the top.
void Whiten(NTTextSurface& s, const RECT& ink)
{
    // The bits are stored bottom-up: on a surface of 512 rows, the top row starts 511 rows into
    // them. Rows are cleared over their whole width.
    for (LONG y = ink.top; y < ink.bottom; ++y)
        std::memset(s.bits + static_cast<size_t>(s.height - 1 - y) * s.rowBytes, 0xFF, s.rowBytes);
}

void DrawPacket(RBDEVICE* handle, DeviceContext* dc, NTTextSurface& s, const TextPacket& packet, const KVRECT* clip)
{
    const Scaling scaling{s.pageRes, s.packetRes};
    s.lastSequence = packet.head.dwSequence;
    SetBkMode(s.memoryDc, TRANSPARENT);
    const LOGFONTW logical = LogicalFont(packet);
    const HFONT font = CreateFontIndirectW(&logical);
    if (font == nullptr)
        return;
    const HGDIOBJ previous = SelectObject(s.memoryDc, font);
    if (SetTransform(s.memoryDc, packet, scaling)) {
        SetTextAlign(s.memoryDc, TA_BASELINE);
        KVRECT pageClip{};
        if (clip != nullptr)
            pageClip = {Short(scaling.X(clip->left)), Short(scaling.Y(clip->top)), Short(scaling.X(clip->right)),
                        Short(scaling.Y(clip->bottom))};
        DrawGlyphs(s.memoryDc, packet, scaling);
        // GDI may still hold the glyphs in its batch, and Record reads the section's memory
        // directly.
        GdiFlush();
        if (RECT ink{}; InkRect(s, packet, scaling, ink)) {
            Record(handle, dc, s, ink, packet.head.crForeground, clip != nullptr ? &pageClip : nullptr);
            // A later packet's rectangle may overlap this one, and ink left here would be recorded
            // again in that packet's colour.
            Whiten(s, ink);
        }
    }
    // The font must be out of the device context before it is deleted.
    SelectObject(s.memoryDc, previous);
    DeleteObject(font);
}

// The context holds its devmode from byte kDevmodeCopyFirst on, so the field's offset is reduced
// by that much.
bool BookletLayout(const DeviceContext* dc)
{
    WORD layout = 0;
    std::memcpy(&layout, dc->abDevmode + (offsetof(PRIVDEVMODE, pdmLayout) - kDevmodeCopyFirst), sizeof layout);
    return layout == kLayoutBooklet;
}

int32_t DrawTextPacket(RBDEVICE* handle, DeviceContext* target, const BYTE* bytes, Res_2d resolution, const WCHAR* printer,
                const KVRECT* clip)
{
    DeviceContext* dc = nullptr;
    RenderBuffer* buffer = nullptr;
    if (RBSelectTarget(handle, target, &dc, &buffer) < 0 || dc == nullptr)
        return kRBBadTarget;
    TextPacket packet;
    if (!ReadPacket(bytes, packet)) {
        JvxLogInternalError(kRBFault, u"render\\text\\nt_text_out.cpp", __LINE__);
        return kRBFault;
    }
    // Booklet layout flips the page's own turn: an unturned 384 × 512 page in a booklet gets a 512
    // × 384 surface, and a turned one counts as not turned.
    const bool rotated = (buffer->Page().bRotated != 0) != BookletLayout(dc);
    buffer->systemText = true;
    // Made with the page's first text packet and kept for later ones, for which the printer and
    // the turn no longer matter. After a failure the handle stays null, so the next packet tries
    // again.
    if (buffer->ntTextSurface == nullptr) {
        const int made = RBMakeTextSurface(*buffer, printer, rotated, resolution);
        if (made <= 0)
            return made == 0 ? 0 : 1;
    }
    auto* surface = static_cast<NTTextSurface*>(GlobalLock(buffer->ntTextSurface));
    if (surface == nullptr)
        return 1;
    surface->packetRes = resolution;
    DrawPacket(handle, target, *surface, packet, clip);
    GlobalUnlock(buffer->ntTextSurface);
    return 1;
}

} // namespace
} // namespace qx::render

using namespace qx::render;

extern "C" int32_t RBNTTextOut(RBDEVICE* handle, DeviceContext* target, void* /*reserved*/, const BYTE* packet,
                               Res_2d resolution, const WCHAR* printer, const KVRECT* clip)
{
    // Allocations for the packet's strings can throw, and no exception may leave through the C
    // interface.
    try {
        return DrawTextPacket(handle, target, packet, resolution, printer, clip);
    } catch (...) {
        return kRBFault;
    }
}

extern "C" void RBNTTextClosePage(RBDEVICE* handle, DeviceContext* dc)
{
    if (handle == nullptr || dc == nullptr || handle->page == nullptr)
        return;
    RBFreeTextSurface(*handle->page);
}
