/*
 * Turns a checked text packet into drawing calls, working on the packet's bytes at fixed offsets.
 * MapTextOut sends kind 0 to the bitmap path, which makes two masked image draws, and other kinds
 * to the device path. The device path shifts the packet to the layout position, classifies it on
 * the page scan, marks it on the chosen planes and then undoes its changes in the packet.
 * TextPacketValid has to accept a packet first, since the later steps follow its offsets without
 * checking them again.
 */
#include "ddi/draw/text.h"

#include <algorithm>
#include <cstring>

#include "common/c32/csperprinter.h"
#include "ddi/draw/classify.h"
#include "ddi/draw/draw_job.h"
#include "ddi/draw/drawmode.h"
#include "ddi/draw/geometry.h"
#include "ddi/draw/image_accumulator.h"
#include "ddi/draw/marking.h"
#include "ddi/draw/plane_recorder.h"
#include "ddi/draw/win16.h"
#include "ddi/page_backend.h"

namespace ddi::draw {
namespace {

constexpr size_t kKindAt = 8;
constexpr size_t kOpaqueAt = 16;
constexpr size_t kRectAt = 20;
constexpr size_t kGlyphCountAt = 92;
constexpr size_t kTextColourAt = 100;
constexpr size_t kBackColourAt = 104;
constexpr size_t kFaceAt = 128;
constexpr size_t kGlyphsAt = 132;
constexpr size_t kPositionsAt = 136;
constexpr DWORD kMask = 0x008800C6;
constexpr DWORD kPaint = 0x00EE0086;

template <class T>
void Store(BYTE* at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

KVRECT TextRect(const BYTE* p)
{
    return {DDIClamp16(Load<LONG>(p + kRectAt)), DDIClamp16(Load<LONG>(p + kRectAt + 4)),
            DDIClamp16(Load<LONG>(p + kRectAt + 8)), DDIClamp16(Load<LONG>(p + kRectAt + 12))};
}

// Adds (or takes off) the layout offset to the text rectangle and every glyph position.
void ShiftPacket(BYTE* p, LONG dx, LONG dy)
{
    // Two rounds: left and top at 20 and 24, then right and bottom at 28 and 32. Count and offset
    // are not touched, so a second call with negated offsets finds the same positions and restores
    // them.
    for (size_t at = kRectAt; at < kRectAt + 16; at += 8) {
        Store(p + at, Load<LONG>(p + at) + dx);
        Store(p + at + 4, Load<LONG>(p + at + 4) + dy);
    }
    const DWORD count = Load<DWORD>(p + kGlyphCountAt);
    BYTE* positions = p + Load<DWORD>(p + kPositionsAt);
    for (DWORD i = 0; i < count; ++i) {
        Store(positions + 8 * i, Load<LONG>(positions + 8 * i) + dx);
        Store(positions + 8 * i + 4, Load<LONG>(positions + 8 * i + 4) + dy);
    }
}

WORD MarkText(DDIPage& page, DeviceContext* dc, BYTE* p, const PlaneTarget& target, bool knockout,
              const WCHAR* printer, const KVRECT* clip)
{
    // Both colours are kept and put back before returning, because the caller still needs the
    // packet as it was, for its own restore or for another plane.
    const DWORD text = Load<DWORD>(p + kTextColourAt);
    const DWORD back = Load<DWORD>(p + kBackColourAt);
    if (knockout) {
        Store(p + kTextColourAt, kWhite);
        Store(p + kBackColourAt, kWhite);
    }
    // Runs after the knockout step, so that the white of a knockout is also turned into a palette
    // index on an indexed plane.
    if (target.mode == 3 && IndexedColours(dc)) {
        Store(p + kTextColourAt, DDIColorPlaneIndex(dc, Load<DWORD>(p + kTextColourAt)));
        Store(p + kBackColourAt, DDIColorPlaneIndex(dc, Load<DWORD>(p + kBackColourAt)));
    }
    const Res_2d resolution{static_cast<SHORT>(page.pageData.xGdiRes), static_cast<SHORT>(page.pageData.yGdiRes)};
    const int32_t result =
        CurrentPlaneRecorder().NTTextOut(target.plane->device.get(), dc, p, resolution, printer, clip);
    Store(p + kTextColourAt, text);
    Store(p + kBackColourAt, back);
    return result == 1 ? 1 : 0;
}

} // namespace

bool TextPacketValid(const BYTE* p, DWORD length, DWORD available)
{
    if (length < kTextBitmapAt || length > available)
        return false;
    // The sums are done in 64 bits so that a huge count cannot wrap: 0x20000000 glyphs need
    // 0x100000000 bytes of positions, which would be 0 in 32 bits. The offsets must also be at
    // least 140, which keeps ShiftPacket from writing over the header.
    const uint64_t count = Load<DWORD>(p + kGlyphCountAt);
    const uint64_t face = Load<DWORD>(p + kFaceAt);
    const uint64_t glyphs = Load<DWORD>(p + kGlyphsAt);
    const uint64_t positions = Load<DWORD>(p + kPositionsAt);
    if (Load<DWORD>(p + kKindAt) == 0)
        return true; // bitmap text reads only its bitmap
    if (glyphs + 2 * count > length || positions + 8 * count > length || positions < kTextBitmapAt ||
        glyphs < kTextBitmapAt || face < kTextBitmapAt || face + 2 > length)
        return false;
    // The face name must reach its zero character inside the packet. The search goes in steps of
    // two bytes and needs both bytes of a character within the length.
    for (uint64_t at = face; at + 2 <= length; at += 2)
        if (Load<WCHAR>(p + at) == 0)
            return true;
    return false; // the face name runs past the packet
}

BOOL MapTextOutGlyphs(DeviceContext* dc, const BYTE* p)
{
    if (dc->lLastError < 0)
        return FALSE;
    const DWORD length = Load<DWORD>(p + 4);
    const KVRECT r = TextRect(p);
    const LONG height = std::abs(r.bottom - r.top);
    const LONG width = r.right - r.left;
    // The order matters: a height of 0 is caught before the remainder is taken, and a short length
    // before the unsigned subtraction. The bits must divide evenly into rows: length 172 and
    // height 16 give 32 / 16 = 2 bytes a row, so at most 16 pixels of width. A run that fails here
    // is skipped and still counts as success.
    if (height <= 0 || length < kTextBitmapAt || (length - kTextBitmapAt) % height != 0 || width < 0)
        return TRUE;
    const LONG bytesPerRow = static_cast<LONG>((length - kTextBitmapAt) / height);
    if (width > bytesPerRow * 8)
        return TRUE;
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info{};
    info.header = {sizeof(BITMAPINFOHEADER), bytesPerRow * 8, height, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
    info.colours[1] = {0xFF, 0xFF, 0xFF, 0};
    const auto* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
    DRAWMODE mode = MakeDrawMode(kRop2CopyPen, kOpaque, kWhite, 0);
    // The bitmap's first column belongs to a multiple of 8, so the run starts left modulo 8 pixels
    // in. The added 8 keeps this right for negative positions: 13 gives 5, and -3 gives -3 + 8 =
    // 5.
    const WORD srcX = static_cast<WORD>(((r.left % 8) + 8) % 8);
    // The two draws are one text run: their own results do not change the job's status.
    const LONG saved = dc->lLastError;
    // With colour 0 black and colour 1 white, this AND clears the page under the 0 bits and leaves
    // it alone under the 1 bits.
    StretchDIBitsWin16(dc, 0, r.left, r.top, static_cast<SHORT>(width), static_cast<SHORT>(height), srcX, 0,
                       static_cast<WORD>(width), static_cast<WORD>(height), p + kTextBitmapAt, bmi, nullptr, kMask,
                       nullptr, &mode, nullptr, 1);
    const DWORD text = Load<DWORD>(p + kTextColourAt);
    // RGBQUAD stores blue first while the packet's colour has red in its low byte: 0x0000FF
    // becomes blue 0, green 0, red 0xFF. Colour 1 is now black, so the OR adds the text colour to
    // the cleared pixels and changes nothing elsewhere.
    info.colours[0] = {static_cast<BYTE>(text >> 16), static_cast<BYTE>(text >> 8), static_cast<BYTE>(text), 0};
    info.colours[1] = {0, 0, 0, 0};
    mode = MakeDrawMode(kRop2CopyPen, kOpaque, kWhite, 0);
    StretchDIBitsWin16(dc, 0, r.left, r.top, static_cast<SHORT>(width), static_cast<SHORT>(height), srcX, 0,
                       static_cast<WORD>(width), static_cast<WORD>(height), p + kTextBitmapAt, bmi, nullptr, kPaint,
                       nullptr, &mode, nullptr, 1);
    dc->lLastError = saved;
    return TRUE;
}

BOOL DDIClassifyText(DDIPage& page, DeviceContext* dc, const BYTE* p, PSIAREA* area, const KVRECT* clip)
{
    // Works in two ways. With `area` it only asks the page scan what already lies under the
    // clipped text rectangle; without it the text itself is registered there as an object.
    const KVRECT r = TextRect(p);
    PSIAREA own{};
    own.left = r.left;
    own.top = r.top;
    own.right = r.right;
    own.bottom = r.bottom;
    if (clip != nullptr) {
        own.left = std::max(own.left, clip->left);
        own.top = std::max(own.top, clip->top);
        own.right = std::min(own.right, clip->right);
        own.bottom = std::min(own.bottom, clip->bottom);
    }
    if (area != nullptr) {
        *area = own;
        PSIGetAreaInfo(page.pageScan, area, dc, &page.pageData);
        return TRUE;
    }
    const DWORD text = Load<DWORD>(p + kTextColourAt);
    const DWORD back = Load<DWORD>(p + kBackColourAt);
    DDITestGrey(text, own);
    DDITestGrey(back, own);
    const DDIJobData* job = JobDataOf(dc);
    if (job != nullptr && job->paletteCollection != 0) {
        DDIColorToPhysical(dc, text);
        DDIColorToPhysical(dc, back);
    }
    // Set after the grey tests, which work on the same area. Solid black needs a black text
    // colour, with the top byte ignored, and a zero opaque flag.
    own.dwClass[kAreaValid] = 0;
    own.dwClass[kAreaNonCopy] = 0;
    own.dwClass[kAreaSolidBlack] = (text & 0xFFFFFF) == 0 && Load<DWORD>(p + kOpaqueAt) == 0 ? 1 : 0;
    PSIRegisterObject(page.pageScan, &own, dc, &page.pageData);
    return TRUE;
}

WORD MapTextOutDevice(DDIPage& page, DeviceContext* dc, BYTE* p, const KVRECT* clip)
{
    if (dc == nullptr || dc->wSize != kDeviceContextSize || dc->pPrinter == nullptr ||
        !dc->pPrinter->IsCSPerPrinter() || !DDIIsPageCurrent(dc))
        return 0;
    WCHAR printer[257] = {};
    dc->pPrinter->GetStr(0, printer, 257);
    const bool black = page.black.Present();
    const bool colour = page.colour.Present();
    const PlaneTarget blackTarget = BlackTarget(page, dc);
    const PlaneTarget colourTarget = ColourTarget(page, dc, true);
    if (!black && !colour)
        return 0;
    bool toBlack = black && !colour;
    bool toColour = colour && !black;
    bool knockout = false;
    // With both planes present, the area's classes decide. No colour or grey underneath means
    // black plane; otherwise colour plane, except that black text goes to the black plane when the
    // back end treats black separately. Other text then also needs a knockout if solid black lies
    // there: red over a black box is first written white on the black plane, then red on the
    // colour plane.
    if (black && colour) {
        PSIAREA area{};
        DDIClassifyText(page, dc, p, &area, clip);
        const bool treatBlack = PageBackEndOf(page.pageData).treatBlack != 0;
        const bool blackText = (Load<DWORD>(p + kTextColourAt) & 0xFFFFFF) == 0 && Load<DWORD>(p + kOpaqueAt) == 0;
        if (area.dwClass[kAreaColour] == 0 && area.dwClass[kAreaGrey] == 0)
            toBlack = true;
        else if (!treatBlack)
            toColour = true;
        else if (blackText)
            toBlack = true;
        else {
            toColour = true;
            knockout = area.dwClass[kAreaSolidBlack] != 0;
        }
    }
    WORD result = 1;
    if (toBlack && (result = MarkText(page, dc, p, blackTarget, false, printer, clip)) == 0)
        return 0;
    if (knockout && (result = MarkText(page, dc, p, blackTarget, true, printer, clip)) == 0)
        return 0;
    if (toColour)
        result = MarkText(page, dc, p, colourTarget, false, printer, clip);
    return result;
}

BOOL MapTextOut(DeviceContext* dc, BYTE* p, const ClipRecord* clip)
{
    if (Load<DWORD>(p + kKindAt) == 0)
        return MapTextOutGlyphs(dc, p);
    if (dc->lLastError < 0)
        return FALSE;
    DDIJobData* job = JobDataOf(dc);
    DrawJob* draw = DrawJobOf(dc);
    if (job == nullptr || draw == nullptr || job->currentPage == nullptr)
        return FALSE;
    // Held images go out first, so that the text lands on top of them.
    if (draw->accumulator != nullptr)
        draw->accumulator->Flush();
    // Without an opaque background the back colour takes the text colour, so classification does
    // not see a colour that is not drawn. The value saved here is put back at the end.
    const DWORD savedBack = Load<DWORD>(p + kBackColourAt);
    if (Load<DWORD>(p + kOpaqueAt) == 0)
        Store(p + kBackColourAt, Load<DWORD>(p + kTextColourAt));
    std::optional<KVRECT> rect = DDIClipRect(clip, 0);
    // An empty clip rectangle is treated as no clip.
    if (rect && (rect->right <= rect->left || rect->bottom <= rect->top))
        rect.reset();
    const DrawingShift shift = DrawingShiftOf(*dc);
    const LONG dx = shift.x;
    const LONG dy = shift.y;
    // Clip and packet move by the same offset, so the text keeps its place within the clip.
    if (rect) {
        rect->left = static_cast<SHORT>(rect->left + dx);
        rect->right = static_cast<SHORT>(rect->right + dx);
        rect->top = static_cast<SHORT>(rect->top + dy);
        rect->bottom = static_cast<SHORT>(rect->bottom + dy);
    }
    ShiftPacket(p, dx, dy);
    DDIPage& page = *job->currentPage;
    const KVRECT* clipArg = rect ? &*rect : nullptr;
    WORD result;
    // A scan pass only registers the text and marks nothing. In a marking pass any registration
    // comes first, so the plane choice in MapTextOutDevice already takes this run into account.
    if (job->scanPass != 0) {
        result = static_cast<WORD>(DDIClassifyText(page, dc, p, nullptr, clipArg));
    } else {
        if ((DDIOptionByte(dc) & kOptionClassifyWhileMarking) != 0)
            DDIClassifyText(page, dc, p, nullptr, clipArg);
        result = MapTextOutDevice(page, dc, p, clipArg);
    }
    ShiftPacket(p, -dx, -dy);
    Store(p + kBackColourAt, savedBack);
    // An error set further down is kept; the general fault is stored only when the marking failed
    // without leaving one.
    if (dc->lLastError < 0)
        return FALSE;
    if (result == 0)
        dc->lLastError = kDDIFault;
    return result != 0 ? TRUE : FALSE;
}

} // namespace ddi::draw
