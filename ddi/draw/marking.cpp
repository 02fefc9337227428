/*
 * Decides which of a page's black and colour planes a drawing primitive goes to, and replays it
 * there at the plane's own resolution. DDIMarkOutput settles the background mode, ChoosePlanes
 * picks the planes by presence, style and the colours in the covered area, and DDIMarkPlane scales
 * the coordinates, prepares brush and pen and calls the recorder. The caller's DRAWMODE is changed
 * in place along the way and set back before each return. A result of 1 is what lets a second
 * plane follow the first.
 */
#include "ddi/draw/marking.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "ddi/draw/draw_job.h"
#include "ddi/draw/drawmode.h"
#include "ddi/draw/image_effects.h"
#include "ddi/draw/plane_recorder.h"
#include "ddi/page_backend.h"

namespace ddi::draw {
namespace {

constexpr DWORD kNearBlackText = 0x010101;
constexpr WORD kNoOp = 11;

bool TreatBlack(const DDIPage& page)
{
    return PageBackEndOf(page.pageData).treatBlack != 0;
}

// value × plane ÷ reported, in 16 bits.
SHORT ScaleToPlane(int value, WORD plane, WORD reported)
{
    // The product is formed in 64 bits and clamped: 20000 at 600 reported and 1200 on the plane
    // gives 32767, not a wrapped 40000. The caller must rule out a reported value of 0.
    return static_cast<SHORT>(std::clamp<int64_t>(int64_t{value} * plane / reported, -32768, 32767));
}

// Lends the mode near-black in place of pure black while the colour plane is drawn. The flags are
// taken before the change, as afterwards a lifted 0 could not be told from a real 0x010101. Each
// colour is set and reset in two places of the mode, which must agree.
WORD MarkColourPlane(DDIPage& page, DeviceContext* dc, const Primitive& p)
{
    DRAWMODE* mode = p.drawMode;
    const bool lifted[2] = {mode != nullptr && mode->TextColor == 0, mode != nullptr && mode->bkColor == 0};
    if (mode != nullptr) {
        if (lifted[0]) {
            mode->TextColor = kNearBlackText;
            SetDrawModeField(*mode, kLTextColorAt, kNearBlackText);
        }
        if (lifted[1]) {
            mode->bkColor = kNearBlackText;
            SetDrawModeField(*mode, kLbkColorAt, kNearBlackText);
        }
    }
    const WORD result = DDIMarkPlane(dc, p, ColourTarget(page, dc), page, false, false);
    if (mode != nullptr) {
        if (lifted[0]) {
            mode->TextColor = 0;
            SetDrawModeField<DWORD>(*mode, kLTextColorAt, 0);
        }
        if (lifted[1]) {
            mode->bkColor = 0;
            SetDrawModeField<DWORD>(*mode, kLbkColorAt, 0);
        }
    }
    return result;
}

// Paints the shape white into the black plane. Needs a draw mode, which ChoosePlanes checks. The
// whole mode is saved, because the operation changes as well as the colours.
WORD MarkKnockout(DDIPage& page, DeviceContext* dc, const Primitive& p)
{
    DRAWMODE saved = *p.drawMode;
    p.drawMode->TextColor = kWhite;
    p.drawMode->bkColor = kWhite;
    // A no-op must stay one: turned into a copy, it would wipe what the black plane holds there.
    if (p.drawMode->Rop2 != kNoOp)
        p.drawMode->Rop2 = kRop2CopyPen;
    const WORD result = DDIMarkPlane(dc, p, BlackTarget(page, dc), page, p.brush != nullptr, p.pen != nullptr);
    *p.drawMode = saved;
    return result;
}

bool WhiteColour(DWORD colour)
{
    return (colour & 0xFFFFFF) == kWhite;
}

// Picks the white shapes, so that their white reaches both planes. Where brush and pen both count,
// a coloured pen rules the shape out, while a black or white one does not: a white brush with a
// red pen gives false.
bool MarksBothPlanes(const Primitive& p)
{
    const bool withMode = p.drawMode != nullptr;
    const bool whiteBrush = withMode && p.brush != nullptr && p.brush->style == kBrushSolidStyle && WhiteColour(p.brush->colour);
    const bool whitePen = withMode && p.pen != nullptr && WhiteColour(p.pen->pen.colour);
    const bool blackPen = p.pen != nullptr && (p.pen->pen.colour & 0xFFFFFF) == 0;
    switch (p.style) {
    case 4: return whiteBrush || (p.brush == nullptr && whitePen);
    case 6: case 20: case 22: case 999: return whiteBrush && (p.pen == nullptr || whitePen || blackPen);
    case 18: return whitePen;
    default: return false;
    }
}

WORD MarkBothPlanes(DDIPage& page, DeviceContext* dc, const Primitive& p)
{
    const WORD result = MarkColourPlane(page, dc, p);
    if (result != 1)
        return result;
    return DDIMarkPlane(dc, p, BlackTarget(page, dc), page, false, false);
}

WORD ChoosePlanes(DDIPage& page, DeviceContext* dc, const Primitive& p)
{
    const bool black = page.black.Present();
    const bool colour = page.colour.Present();
    if (!black && !colour)
        return kNoPlane;
    // Styles 80 and 81 go to every plane present, without classification; other shapes get in here
    // only when both planes exist.
    if (p.style == 80 || p.style == 81 || (black && colour && MarksBothPlanes(p))) {
        if (!colour)
            return DDIMarkPlane(dc, p, BlackTarget(page, dc), page, false, false);
        return black ? MarkBothPlanes(page, dc, p) : MarkColourPlane(page, dc, p);
    }
    if (!colour)
        return DDIMarkPlane(dc, p, BlackTarget(page, dc), page, false, false);
    if (!black)
        return MarkColourPlane(page, dc, p);
    DrawJob* job = DrawJobOf(dc);
    PSIAREA area{};
    const bool precomputed = job != nullptr && job->paintArea != nullptr;
    if (precomputed)
        area = *job->paintArea;
    else
        DDIClassifyOutput(&page, dc, p.style, p.count, p.points, p.pen, p.brush, p.drawMode, p.clip, p.counts, &area);
    // Neither colour nor grey in the area: the black plane alone is enough.
    if (area.dwClass[kAreaColour] == 0 && area.dwClass[kAreaGrey] == 0)
        return DDIMarkPlane(dc, p, BlackTarget(page, dc), page, false, false);
    if (!precomputed) {
        PSIAREA registered = area;
        registered.dwClass[kAreaValid] = 1;
        PSIRegisterObject(page.pageScan, &registered, dc, &page.pageData);
    }
    const WORD result = MarkColourPlane(page, dc, p);
    // The knockout clears the black plane under a shape just drawn in the colour plane. It needs
    // an operation that copies, since the others build on what is already there.
    const bool knockout = area.dwClass[kAreaSolidBlack] != 0 && TreatBlack(page) && p.drawMode != nullptr &&
                          DDIRop2Copies(p.drawMode->Rop2);
    if (!knockout || result != 1)
        return result;
    return MarkKnockout(page, dc, p);
}

} // namespace

PlaneTarget BlackTarget(DDIPage& page, const DeviceContext* dc)
{
    return {&page.black, JobDataOf(dc)->blackPlaneCode, page.pageData.xDeviceRes, page.pageData.yDeviceRes};
}

PlaneTarget ColourTarget(DDIPage& page, const DeviceContext* dc, bool ownY)
{
    const WORD y = ownY ? page.pageData.yResB : page.pageData.xResB;
    return {&page.colour, JobDataOf(dc)->colourPlaneCode, page.pageData.xResB, y};
}

bool NearBlackSubstitution(const DeviceContext* dc)
{
    return (dc->dwOptions & 0x10000000) == 0;
}

bool IndexedColours(const DeviceContext* dc)
{
    return (DDIOptionByte(dc) & kOptionIndexedColours) != 0;
}

WORD DDIMarkOutput(DDIPage& page, DeviceContext* dc, const Primitive& p)
{
    // A pattern brush in transparent mode (1) is drawn opaque on every plane chosen, and the mode
    // is set back whatever the result.
    const bool opaquePattern =
        p.brush != nullptr && p.brush->style == kBrushPatternStyle && p.drawMode != nullptr && p.drawMode->bkMode == 1;
    if (opaquePattern)
        p.drawMode->bkMode = kOpaque;
    const WORD result = ChoosePlanes(page, dc, p);
    if (opaquePattern)
        p.drawMode->bkMode = kTransparent;
    return result;
}

WORD DDIMarkPlane(DeviceContext* dc, const Primitive& p, const PlaneTarget& target, DDIPage& page, bool whiteBrush,
                  bool whitePen)
{
    const WORD reportedX = page.pageData.xGdiRes;
    const WORD reportedY = page.pageData.yGdiRes;
    // Checked before any scaling, which divides by the reported resolutions; the 0 also keeps the
    // callers from going on to a second plane.
    if (reportedX == 0 || reportedY == 0 || target.xRes == 0 || target.yRes == 0)
        return 0;
    const RenderPlane& plane = *target.plane;
    int column = target.mode == 3 ? kVariantIndexed : kVariantNormal;
    DRAWMODE* mode = p.drawMode;
    const DWORD savedText = mode != nullptr ? mode->TextColor : 0;
    const DWORD savedBack = mode != nullptr ? mode->bkColor : 0;
    // Colours give way to plane indices here, after MarkColourPlane has lifted black, so that the
    // lookup sees 0x010101 and not 0.
    if (target.mode == 3 && IndexedColours(dc) && mode != nullptr) {
        mode->TextColor = DDIColorPlaneIndex(dc, mode->TextColor);
        mode->bkColor = DDIColorPlaneIndex(dc, mode->bkColor);
    }
    void* device = plane.device.get();
    const WORD row = plane.kind;
    void* brush = p.brush != nullptr ? GraphObjPrepareFill(device, dc, row, whiteBrush ? kVariantWhite : column, p.brush)
                                     : nullptr;
    void* pen = p.pen != nullptr ? GraphObjPrepare(device, dc, row, whitePen ? kVariantWhite : column, p.pen) : nullptr;

    const bool scaled = target.xRes != reportedX || target.yRes != reportedY;
    KVRECT clip{};
    const KVRECT* clipArg = p.clip;
    std::vector<KVPOINT> points;
    const KVPOINT* pointsArg = p.points;
    if (scaled) {
        if (p.clip != nullptr) {
            clip = {ScaleToPlane(p.clip->left, target.xRes, reportedX), ScaleToPlane(p.clip->top, target.yRes, reportedY),
                    ScaleToPlane(p.clip->right, target.xRes, reportedX), ScaleToPlane(p.clip->bottom, target.yRes, reportedY)};
            clipArg = &clip;
        }
        // With counts, p.count is the number of runs and not of points: runs of 4 and 3 mean 7
        // points to scale.
        const size_t n = p.counts != nullptr ? std::accumulate(p.counts, p.counts + p.count, size_t{0}) : p.count;
        if (p.points != nullptr) {
            points.assign(p.points, p.points + n);
            for (size_t i = 0; i < n; ++i) {
                // In style 4 the first point carries the row, and the others carry a start and an
                // end across it, so both of their members scale with the horizontal resolution.
                if (p.style == 4) {
                    if (i == 0) {
                        points[0].y = ScaleToPlane(points[0].y, target.yRes, reportedY);
                    } else {
                        points[i].x = ScaleToPlane(points[i].x, target.xRes, reportedX);
                        points[i].y = ScaleToPlane(points[i].y, target.xRes, reportedX);
                    }
                } else {
                    points[i] = {ScaleToPlane(points[i].x, target.xRes, reportedX), ScaleToPlane(points[i].y, target.yRes, reportedY)};
                }
            }
            pointsArg = points.data();
        }
    }
    PlaneRecorder& recorder = CurrentPlaneRecorder();
    WORD result = recorder.Output(device, dc, p.style, p.count, pointsArg, pen, brush, mode, clipArg, p.penStyle,
                                  p.counts, nullptr);
    // Style 4 covers a single row, so a finer plane needs it repeated: at 600 reported and 1200 on
    // the plane, row 100 is drawn at 200 and 201. A plane of 900 gives 1 and no repeat.
    const int rows = target.yRes / reportedY;
    if (p.style == 4 && rows > 1 && result == 1 && !points.empty()) {
        for (int extra = 1; extra < rows && points[0].y < 0x7FFF; ++extra) {
            ++points[0].y;
            result = recorder.Output(device, dc, p.style, p.count, points.data(), pen, brush, mode, clipArg,
                                     p.penStyle, p.counts, nullptr);
            if (result != 1)
                break;
        }
    }
    // Set back only now, since the repeated rows need the exchanged colours too.
    if (mode != nullptr) {
        mode->TextColor = savedText;
        mode->bkColor = savedBack;
    }
    return result;
}

} // namespace ddi::draw
