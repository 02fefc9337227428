// Marking an image into the render planes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ddi/draw/draw_job.h"
#include "ddi/draw/drawmode.h"
#include "ddi/draw/image_effects.h"
#include "ddi/draw/marking.h"
#include "ddi/draw/plane_recorder.h"
#include "ddi/page_backend.h"

namespace ddi::draw {
namespace {

// Counts the colour table entries that follow the header; IndexedHeader sizes its copy by it. A
// non-zero biClrUsed wins over the bit depth but is held to 256, so an 8-bit image with biClrUsed
// 16 has 16 entries. A 24-bit image with biClrUsed 0 has none.
WORD TableSize(const BITMAPINFOHEADER& h)
{
    if (h.biClrUsed != 0)
        return static_cast<WORD>(std::min<DWORD>(h.biClrUsed, 256));
    switch (h.biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// Converts a coordinate or length from the reported resolution to the plane's, truncating toward
// zero: 101 at 300 dots becomes 202 at 600. The 64-bit product cannot overflow, and the clamp
// keeps the cast to SHORT from wrapping, so 20000 doubled gives 32767. reported must not be zero;
// MarkImagePlane checks that first.
SHORT ScaleImageToPlane(int value, WORD plane, WORD reported)
{
    return static_cast<SHORT>(std::clamp<int64_t>(int64_t{value} * plane / reported, -32768, 32767));
}

// The white rectangle under the image in the black plane.
WORD MarkImageKnockout(DDIPage& page, DeviceContext* dc, const ImageCall& image)
{
    const PlaneTarget target = BlackTarget(page, dc);
    // Works on a copy, so the caller's draw mode keeps its own colours and raster operation.
    DRAWMODE mode = image.drawMode != nullptr ? *image.drawMode : MakeDrawMode(kRop2CopyPen, kOpaque, kWhite, 0);
    mode.TextColor = kWhite;
    mode.bkColor = kWhite;
    mode.Rop2 = kRop2CopyPen;
    DrawJob* job = DrawJobOf(dc);
    DDIBrush local;
    DDIBrush* brush = image.brush;
    if (brush == nullptr) {
        const LogBrush white{kBrushSolidStyle, kWhite, 0, 0, nullptr};
        // internalRealize keeps RealizeObject from flushing the image accumulator for a brush that
        // only this knockout uses. It must be cleared again straight afterwards, or the caller's
        // next realizations would skip the flush too.
        job->internalRealize = true;
        RealizeObject(dc, kObjectBrush, &white, &local);
        job->internalRealize = false;
        brush = &local;
    }
    // The far corner is added up as int and held to 32767: destX 32000 with width 1000 gives
    // 32767, where a plain cast of 33000 would turn negative.
    KVPOINT corners[2] = {{image.destX, image.destY},
                          {static_cast<SHORT>(std::min(32767, image.destX + image.destWidth)),
                           static_cast<SHORT>(std::min(32767, image.destY + image.destHeight))}};
    const Primitive p{6, 2, corners, nullptr, brush, &mode, image.clip, nullptr, nullptr};
    const WORD result = DDIMarkPlane(dc, p, target, page, true, false);
    // Only the brush realized here is given back; one that came with the image still belongs to
    // the caller.
    if (brush == &local) {
        job->internalRealize = true;
        RealizeObject(dc, kDeleteBrush, &local, nullptr);
        job->internalRealize = false;
    }
    // kNoPlane is non-zero, so it is turned into 0 for DDIMarkImage, which tests for 0 to detect a
    // failed knockout.
    return result == kNoPlane ? 0 : result;
}

// The colour table with palette indexes in its red bytes, for the palettised plane.
std::vector<BYTE> IndexedHeader(DeviceContext* dc, const BITMAPINFO& info)
{
    const WORD n = TableSize(info.bmiHeader);
    // The table is taken to start right behind a BITMAPINFOHEADER. With 256 entries the copy is 40
    // + 1024 = 1064 bytes; with none it is the header alone.
    std::vector<BYTE> copy(sizeof(BITMAPINFOHEADER) + 4 * size_t{n});
    std::memcpy(copy.data(), &info, copy.size());
    auto* table = reinterpret_cast<RGBQUAD*>(copy.data() + sizeof(BITMAPINFOHEADER));
    for (WORD i = 0; i < n; ++i) {
        // Red goes in the low byte, as in a COLORREF: pure red gives 0x0000FF and pure blue
        // 0xFF0000.
        const DWORD colour = table[i].rgbRed | (table[i].rgbGreen << 8) | (table[i].rgbBlue << 16);
        // Black skips the palette lookup: its red byte stays 0, or becomes 2 when near-black
        // substitution is on.
        if (colour == 0) {
            if (NearBlackSubstitution(dc))
                table[i].rgbRed = 2;
            continue;
        }
        table[i].rgbRed = static_cast<BYTE>(DDIColorPlaneIndex(dc, colour));
    }
    return copy;
}

// Marks the image into one plane and returns the recorder's result, or 0 when nothing could be
// marked. It may overwrite the colours in the caller's draw mode, so callers hold a SavedMode
// around it. area may be null; the image is then classified here, and only if the result is
// needed.
WORD MarkImagePlane(DDIPage& page, DeviceContext* dc, const ImageCall& image, const PlaneTarget& target,
                    const PSIAREA* area)
{
    const WORD reportedX = page.pageData.xGdiRes;
    const WORD reportedY = page.pageData.yGdiRes;
    // The reported resolutions are divisors in ScaleImageToPlane, so a zero must stop here.
    if (reportedX == 0 || reportedY == 0 || target.xRes == 0 || target.yRes == 0)
        return 0;
    DRAWMODE* mode = image.drawMode;
    const BITMAPINFOHEADER& h = image.info->bmiHeader;
    std::vector<BYTE> header;
    const BITMAPINFO* info = image.info;
    int column = kVariantNormal;
    // The palettised plane takes indexes instead of colours, in the table and, for a transparent
    // draw mode with indexed colours, in the text and background colours too. info then points
    // into header, which has to live until StretchDIBits returns.
    if (target.mode == 3) {
        column = kVariantIndexed;
        if (IndexedColours(dc) && mode != nullptr && mode->bkMode == kTransparent) {
            mode->TextColor = DDIColorPlaneIndex(dc, mode->TextColor);
            mode->bkColor = DDIColorPlaneIndex(dc, mode->bkColor);
        }
        header = IndexedHeader(dc, *image.info);
        info = reinterpret_cast<const BITMAPINFO*>(header.data());
    }
    bool substitute = NearBlackSubstitution(dc);
    if (image.flag != 0)
        substitute = false;
    // A monochrome image keeps the substitution only if its classes show no non-copy raster
    // operation. DDIMarkImage passes no area when the page has a single plane, so that path
    // classifies here.
    if (h.biBitCount == 1 && substitute) {
        PSIAREA own{};
        if (area == nullptr) {
            DDIClassifyImage(&page, dc, image, &own);
            area = &own;
        }
        if (area->dwClass[kAreaNonCopy] != 0)
            substitute = false;
    }
    void* device = target.plane->device.get();
    void* brush = image.brush != nullptr ? GraphObjPrepareFill(device, dc, target.plane->kind, column, image.brush)
                                         : nullptr;
    SHORT x = image.destX, y = image.destY;
    WORD w = image.destWidth, hgt = image.destHeight;
    KVRECT clip{};
    const KVRECT* clipArg = image.clip;
    // Position, size and clip are scaled together, or the clip would no longer fit the image. The
    // clip goes into a local rectangle because image.clip belongs to the caller; the source
    // rectangle stays in image pixels.
    if (target.xRes != reportedX || target.yRes != reportedY) {
        x = ScaleImageToPlane(x, target.xRes, reportedX);
        y = ScaleImageToPlane(y, target.yRes, reportedY);
        w = static_cast<WORD>(ScaleImageToPlane(w, target.xRes, reportedX));
        hgt = static_cast<WORD>(ScaleImageToPlane(hgt, target.yRes, reportedY));
        if (image.clip != nullptr) {
            clip = {ScaleImageToPlane(image.clip->left, target.xRes, reportedX), ScaleImageToPlane(image.clip->top, target.yRes, reportedY),
                    ScaleImageToPlane(image.clip->right, target.xRes, reportedX), ScaleImageToPlane(image.clip->bottom, target.yRes, reportedY)};
            clipArg = &clip;
        }
    }
    ImageBits bits{image.bits, info, image.srcX, image.srcY, image.srcWidth, image.srcHeight, w, hgt};
    ImageStorage enhanced;
    // Estimates how much of the source shows through the clip: a clip 50 wide over a destination
    // 100 wide, with 400 source pixels, leaves 200. Clip and destination are both taken unscaled,
    // so their ratio holds whatever the plane's resolution. An empty or inverted clip gives 0.
    if (h.biBitCount == 24) {
        WORD visibleW = image.srcWidth;
        WORD visibleH = image.srcHeight;
        if (image.clip != nullptr && image.destWidth != 0 && image.destHeight != 0) {
            const int cw = std::max(0, image.clip->right - image.clip->left);
            const int ch = std::max(0, image.clip->bottom - image.clip->top);
            visibleW = static_cast<WORD>(std::min<int64_t>(0xFFFF, int64_t{cw} * image.srcWidth / image.destWidth));
            visibleH = static_cast<WORD>(std::min<int64_t>(0xFFFF, int64_t{ch} * image.srcHeight / image.destHeight));
        }
        const bool didEnhance = EnhanceImage(dc, page.pageData.xResB, bits, enhanced);
        KestroImage(dc, page, bits, visibleW, visibleH, didEnhance, enhanced);
        if (bits.bits == nullptr || bits.info == nullptr)
            return 0;
    }
    // Source rectangle, pixels and header are read from bits rather than from image, so the call
    // uses what the 24-bit step left there. enhanced is declared outside that step so that it
    // lasts until this call.
    return CurrentPlaneRecorder().StretchDIBits(device, dc, image.get, x, y, w, hgt, bits.srcX, bits.srcY,
                                                bits.srcWidth, bits.srcHeight, bits.bits, bits.info,
                                                image.translate, image.rop3, brush, mode, clipArg, nullptr,
                                                substitute ? 1 : 0);
}

// Puts back the raster operation and both colours when the scope ends, on every return path.
// Without it, palette indexes written for one plane would reach the next plane or the caller as
// colours. A null mode is accepted, and bkMode is not covered.
struct SavedMode {
    explicit SavedMode(DRAWMODE* m) : mode(m)
    {
        if (mode != nullptr) {
            rop2 = mode->Rop2;
            text = mode->TextColor;
            back = mode->bkColor;
        }
    }
    ~SavedMode()
    {
        if (mode != nullptr) {
            mode->Rop2 = rop2;
            mode->TextColor = text;
            mode->bkColor = back;
        }
    }
    SavedMode(const SavedMode&) = delete;
    SavedMode& operator=(const SavedMode&) = delete;
    DRAWMODE* mode;
    WORD rop2 = 0;
    DWORD text = 0;
    DWORD back = 0;
};

} // namespace

// Chooses the planes for an image. With one plane present the image goes there unclassified. With
// both, it goes to black alone or to colour, and a colour image over solid black may also get a
// white knockout in the black plane. Returns 0 when there is no header, no plane, or a marking
// step fails.
WORD DDIMarkImage(DDIPage& page, DeviceContext* dc, ImageCall image)
{
    if (image.info == nullptr)
        return 0;
    const bool black = page.black.Present();
    const bool colour = page.colour.Present();
    const PlaneTarget blackTarget = BlackTarget(page, dc);
    const PlaneTarget colourTarget = ColourTarget(page, dc, true);
    if (!black && !colour)
        return 0;
    if (!black || !colour) {
        SavedMode saved(image.drawMode);
        return MarkImagePlane(page, dc, image, black ? blackTarget : colourTarget, nullptr);
    }
    // The mask drops the top byte, so only the three colour components decide whether the brush is
    // black.
    const bool solidBlackBrush = image.flag != 0 && image.brush != nullptr &&
                                 image.brush->style == kBrushSolidStyle && (image.brush->colour & 0xFFFFFF) == 0;
    const bool treatBlack = PageBackEndOf(page.pageData).treatBlack != 0;
    PSIAREA area{};
    DDIClassifyImage(&page, dc, image, &area);
    // A 24-bit image counts as colour whatever the classification found, so only the solid black
    // brush case below can still send it to the black plane.
    if (image.info->bmiHeader.biBitCount == 24)
        area.dwClass[kAreaColour] = 1;
    if ((area.dwClass[kAreaColour] == 0 && area.dwClass[kAreaGrey] == 0) || (solidBlackBrush && treatBlack)) {
        SavedMode saved(image.drawMode);
        return MarkImagePlane(page, dc, image, blackTarget, &area);
    }
    WORD result;
    {
        SavedMode saved(image.drawMode);
        result = MarkImagePlane(page, dc, image, colourTarget, &area);
    }
    // The knockout needs all four: solid black in the area, a raster operation that copies, a draw
    // mode that is absent or not transparent, and treatBlack. A transparent image lets what lies
    // under it show, so a white rectangle there would remove black that should stay visible.
    const bool knockout = area.dwClass[kAreaSolidBlack] != 0 && DDIRop3Copies(image.rop3) &&
                          (image.drawMode == nullptr || image.drawMode->bkMode != kTransparent) && treatBlack;
    if (knockout) {
        SavedMode saved(image.drawMode);
        // A failed knockout fails the whole image, even though the colour plane has already been
        // marked.
        if (MarkImageKnockout(page, dc, image) == 0)
            result = 0;
    }
    return result;
}

} // namespace ddi::draw
