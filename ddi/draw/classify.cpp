/*
 * Tells the page scan which kinds of colour each drawn object holds and collects the page's
 * palette from the same colours. DDIClassifyOutput and DDIClassifyImage bound the object, gather
 * classes from its pen, brush, text colours or colour table, and register the area; given an area
 * to fill, they ask the scan about it and register nothing. While collection is on, colours also
 * go through DDIColorToPhysical, which adds entries, whereas DDIColorPlaneIndex only looks them
 * up. The job holds the search index, recent results and count, and its current page holds the
 * entries, so both must exist for palette work.
 */
#include "ddi/draw/classify.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

#include "ddi/draw/draw_job.h"
#include "ddi/draw/drawmode.h"
#include "ddi/draw/win16.h"
#include "ddi/page_backend.h"

namespace ddi::draw {
namespace {

// Entry n has its complement at 255 - n, so the 256 entries are 128 pairs, black and white at 0
// and 255 being one of them.
constexpr WORD kPaletteStop = 128;
constexpr DWORD kUnusedEntry = 0xFFFFFFFF;
constexpr DWORD kFixSolidBrushesToPalette = 0x20000;

struct Palette {
    DDIJobData& job;
    DDIPage& page;
    DWORD* entries() { return page.pageData.palette; }
};

// Gives the job and its current page together, or nothing when either is missing; callers then
// answer without a palette.
std::optional<Palette> PaletteOf(DeviceContext* dc)
{
    DDIJobData* job = JobDataOf(dc);
    if (job == nullptr || job->currentPage == nullptr)
        return std::nullopt;
    Palette p{*job, *job->currentPage};
    // A fresh page's index lists its two preset entries.
    if (p.page.paletteMark == 2 && p.job.colourIndex[0] == 0 && p.job.colourIndex[1] == 0) {
        p.job.colourIndex[0] = 1;
        p.job.colourIndex[1] = 2;
    }
    return p;
}

// Keeps the last three results, newest first. A zero marks an empty place, which RecentOrNext
// passes over.
void MakeRecent(Palette& p, DWORD result)
{
    DWORD* recent = p.job.recentColours;
    if (recent[0] == result)
        return;
    recent[2] = recent[1];
    recent[1] = recent[0];
    recent[0] = result;
}

// Tries the cheap guesses before a search: the three recent results, then the entry after the
// newest, which suits colours that come in palette order. Each guess is compared with the current
// page's entry, so a result remembered from an earlier page counts only if that entry holds the
// colour here.
std::optional<DWORD> RecentOrNext(Palette& p, DWORD colour)
{
    for (const DWORD result : p.job.recentColours)
        if (result != 0 && p.entries()[result & 0xFF] == colour)
            return result;
    const DWORD last = p.job.recentColours[0];
    if (last != 0 && (last & 0xFF) < 255 && p.entries()[(last & 0xFF) + 1] == colour) {
        const DWORD result = kPaletteIndex | ((last & 0xFF) + 1);
        MakeRecent(p, result);
        return result;
    }
    return std::nullopt;
}

DWORD Complement(DWORD colour)
{
    return 0xFFFFFF - colour;
}

void Set(PSIAREA& area, int slot)
{
    area.dwClass[slot] = 1;
}

void AddClasses(PSIAREA& area, const ColourClasses& classes)
{
    if (classes.neutral != 0)
        Set(area, kAreaBlack);
    if (classes.grey != 0)
        Set(area, kAreaGrey);
    if (classes.colour != 0)
        Set(area, kAreaColour);
}

// Adds a colour to the palette for its side effect alone; the index is dropped. Does nothing once
// collection is off.
void Enter(DeviceContext* dc, DWORD colour)
{
    if (CollectsPalette(dc))
        DDIColorToPhysical(dc, colour);
}

// Marks the page as unfit for a palette. With `turnOff` it also ends collection for the job, and
// the count set to the stop keeps DDIColorToPhysical from adding entries if it is still called
// directly.
void RefusePalette(DeviceContext* dc, bool turnOff)
{
    DDIJobData* job = JobDataOf(dc);
    if (job == nullptr || job->currentPage == nullptr)
        return;
    job->currentPage->paletteWord = 1;
    if (turnOff) {
        job->paletteCollection = 0;
        job->paletteCount = kPaletteStop;
    }
    if ((dc->dwPageScanMode & kScanClassifyWhileMarking) != 0)
        dc->dwPageScanMode |= kScanColourForced;
}

// A one-bit pattern has no colours of its own: it is drawn in the draw mode's text and background
// colours, so callers test those instead of the brush's stored classes.
bool OneBitPattern(const DDIBrush* brush)
{
    return brush->style == kBrushPatternStyle && brush->pattern != nullptr && brush->pattern->desc.bmPlanes == 1 &&
           brush->pattern->desc.bmBitsPixel == 1;
}

// Adds what a brush can print to the area. `hatchByText` chooses whether a hatch counts by the
// draw mode's two colours, as for output objects, or by the brush's own colour, as for images.
void BrushClasses(const DDIBrush* brush, const DRAWMODE* drawMode, PSIAREA& area, bool hatchByText)
{
    if (brush == nullptr)
        return;
    switch (brush->style) {
    case kBrushSolidStyle: DDITestGrey(brush->colour, area); break;
    case kBrushNullStyle: break;
    case kBrushHatchedStyle:
        if (hatchByText && drawMode != nullptr) {
            DDITestGrey(drawMode->TextColor, area);
            DDITestGrey(drawMode->bkColor, area);
        } else {
            DDITestGrey(brush->colour, area);
        }
        break;
    case kBrushPatternStyle:
        if (OneBitPattern(brush) && drawMode != nullptr) {
            DDITestGrey(drawMode->TextColor, area);
            DDITestGrey(drawMode->bkColor, area);
        } else {
            AddClasses(area, brush->classes);
        }
        break;
    // Nothing is known about the colours of another style, so it counts as all three classes.
    default:
        Set(area, kAreaBlack);
        Set(area, kAreaColour);
        Set(area, kAreaGrey);
    }
}

void Register(DDIPage* page, DeviceContext* dc, PSIAREA& area)
{
    area.dwClass[kAreaValid] = 1;
    PSIRegisterObject(page->pageScan, &area, dc, &page->pageData);
}

// Intersects the area with the clip. A box wholly outside comes out with its left past its right
// or its top past its bottom.
void ClipBox(PSIAREA& area, const KVRECT* clip)
{
    if (clip == nullptr)
        return;
    area.left = std::max(area.left, clip->left);
    area.top = std::max(area.top, clip->top);
    area.right = std::min(area.right, clip->right);
    area.bottom = std::min(area.bottom, clip->bottom);
}

void BoundingBox(WORD style, WORD count, const KVPOINT* points, const KVRECT* clip, PSIAREA& area)
{
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    // In this style the first point gives the row in y, and each further point is a span with its
    // left in x and its right in y. The points (0,7), (10,20), (30,40) give left 10, right 40 and
    // top and bottom 7.
    if (style == 4) {
        top = bottom = points[0].y;
        for (WORD i = 1; i < count; ++i) {
            left = std::min<int>(left, points[i].x);
            right = std::max<int>(right, points[i].y);
        }
        // Without spans the extreme starting values would remain, so the row gets an empty extent
        // at 0.
        if (count < 2)
            left = right = 0;
    } else {
        for (WORD i = 0; i < count; ++i) {
            left = std::min<int>(left, points[i].x);
            right = std::max<int>(right, points[i].x);
            top = std::min<int>(top, points[i].y);
            bottom = std::max<int>(bottom, points[i].y);
        }
    }
    area.left = static_cast<SHORT>(left);
    area.top = static_cast<SHORT>(top);
    area.right = static_cast<SHORT>(right);
    area.bottom = static_cast<SHORT>(bottom);
    ClipBox(area, clip);
}

// Puts red in the low byte, the order DDITestGrey reads; RGBQUAD stores blue first.
DWORD TableColour(const RGBQUAD& q)
{
    return q.rgbRed | (q.rgbGreen << 8) | (q.rgbBlue << 16);
}

void ClassifyColourTable(DDIPage* page, DeviceContext* dc, const BITMAPINFO* info, PSIAREA& area)
{
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const RGBQUAD* table = info->bmiColors;
    DDIJobData& job = *JobDataOf(dc);
    switch (h.biBitCount) {
    case 1:
    case 4: {
        // One-bit images have two colours whatever the header says. For four bits, 0 used colours
        // means the full 16, and a larger count is held at 16 to stay within the table.
        const DWORD n = h.biBitCount == 1 ? 2 : (h.biClrUsed != 0 ? std::min<DWORD>(h.biClrUsed, 16) : 16);
        for (DWORD i = 0; i < n; ++i) {
            DDITestGrey(TableColour(table[i]), area);
            Enter(dc, TableColour(table[i]));
        }
        break;
    }
    case 8: {
        const DWORD n = h.biClrUsed >= 1 && h.biClrUsed <= 256 ? h.biClrUsed : 256;
        const size_t bytes = 4 * size_t{n};
        // Images often repeat the same table, so a match with the last one reuses its classes and
        // skips testing and entering the colours. The fourth byte tells a filled cache from one
        // not yet filled.
        if (std::memcmp(job.imageColourTable, table, bytes) == 0 && job.cachedClassification[3] != 0) {
            for (int slot = 0; slot < 3; ++slot)
                if (job.cachedClassification[slot] != 0)
                    Set(area, slot);
            break;
        }
        // The table is classified apart from `area`, which may already carry classes from the text
        // colours; those must not get into the cache.
        PSIAREA own{};
        for (DWORD i = 0; i < n; ++i) {
            DDITestGrey(TableColour(table[i]), own);
            Enter(dc, TableColour(table[i]));
        }
        // Clearing first removes the tail of a longer table kept before.
        std::memset(job.imageColourTable, 0, sizeof job.imageColourTable);
        std::memcpy(job.imageColourTable, table, bytes);
        for (int slot = 0; slot < 3; ++slot) {
            job.cachedClassification[slot] = static_cast<BYTE>(own.dwClass[slot]);
            if (own.dwClass[slot] != 0)
                Set(area, slot);
        }
        job.cachedClassification[3] = 1;
        break;
    }
    // Other depths have no table to read here, and the pixels are not examined, so all three
    // classes are assumed and palette collection ends.
    default:
        Set(area, kAreaBlack);
        Set(area, kAreaColour);
        Set(area, kAreaGrey);
        RefusePalette(dc, true);
    }
    (void)page;
}

} // namespace

// B8 and E2 count as copying here without conditions, while DDIClassifyImage accepts them only for
// a one-bit image with its flag set.
bool DDIRop3Copies(DWORD rop3)
{
    switch (rop3) {
    case 0x00000042: case 0x000F0001: case 0x00330008: case 0x00AA0029: case 0x00B8074A:
    case 0x00CC0020: case 0x00E20746: case 0x00F00021: case 0x00FF0062: return true;
    default: return false;
    }
}

// In Windows' numbering these are black, inverted pen, pen AND page, no change, pen and white. The
// AND mode 9 counts as copying here too.
bool DDIRop2Copies(WORD rop2)
{
    return rop2 == 1 || rop2 == 4 || rop2 == 9 || rop2 == 11 || rop2 == 13 || rop2 == 16;
}

// Sets at most one class per call and leaves earlier ones, so an area gathers classes over several
// colours. White sets none, as it needs no ink: 0x808080 is grey, 0x000080 is colour.
void DDITestGrey(DWORD colour, PSIAREA& area)
{
    const BYTE r = colour & 0xFF;
    const BYTE g = (colour >> 8) & 0xFF;
    const BYTE b = (colour >> 16) & 0xFF;
    if (r != g || g != b)
        Set(area, kAreaColour);
    else if (r == 0)
        Set(area, kAreaBlack);
    else if (r != 255)
        Set(area, kAreaGrey);
}

bool CollectsPalette(const DeviceContext* dc)
{
    const DDIJobData* job = JobDataOf(dc);
    return job != nullptr && job->paletteCollection != 0;
}

// Returns the palette index for a colour, adding it if needed. Black and white, and any colour
// without a current page, come back as plain colours. kPaletteFull means that the count is used
// up, and 0 that the page has no free pair.
DWORD DDIColorToPhysical(DeviceContext* dc, DWORD colour)
{
    colour &= 0xFFFFFF;
    if (colour == 0 || colour == 0xFFFFFF)
        return colour;
    std::optional<Palette> p = PaletteOf(dc);
    if (!p)
        return colour;
    if (std::optional<DWORD> hit = RecentOrNext(*p, colour))
        return *hit;
    // Only the smaller of a colour and its complement is searched and stored, so both share one
    // index slot. With the mark at 2, a new 0xFF0000 has the key 0x00FFFF: that goes to entry 3,
    // 0xFF0000 to entry 252, and the result carries 252.
    const bool complemented = colour > Complement(colour);
    const DWORD key = complemented ? Complement(colour) : colour;
    SHORT* index = p->job.colourIndex;
    const WORD length = p->page.paletteMark;
    SHORT* end = index + length;
    DWORD* entries = p->entries();
    // The index lists entry numbers by ascending colour, while the entries themselves stay in
    // order of arrival so that indices already handed out remain valid. A new number must go in at
    // the place found here to keep the search working.
    SHORT* at = std::lower_bound(index, end, key, [entries](SHORT n, DWORD c) { return entries[n & 0xFF] < c; });
    WORD n;
    if (at != end && entries[*at & 0xFF] == key) {
        n = static_cast<WORD>(*at);
    } else {
        if (p->job.paletteCount >= kPaletteStop) {
            p->job.paletteCollection = 0;
            return kPaletteFull;
        }
        ++p->job.paletteCount;
        // The page keeps the count for its playback, which the next page's reset must not change.
        p->page.pageData.wPaletteCount = p->job.paletteCount;
        // Entry 127 with its partner 128 is the last pair; one more would overwrite those two.
        if (length >= kPaletteStop - 1)
            return 0;
        n = static_cast<WORD>(length + 1);
        const size_t slot = static_cast<size_t>(at - index);
        // The tail moves up by one from its end, since the source and target overlap.
        std::copy_backward(index + slot, index + length, index + length + 1);
        index[slot] = static_cast<SHORT>(n);
        p->page.paletteMark = n;
        p->entries()[n] = key;
        p->entries()[255 - n] = Complement(key);
    }
    const DWORD result = kPaletteIndex | (complemented ? 255u - n : n);
    MakeRecent(*p, result);
    return result;
}

// Finds a colour's index without adding it. When no entry is equal, the nearest by squared
// distance over the three channels is taken. Without a current page the answer is 0.
DWORD DDIColorPlaneIndex(DeviceContext* dc, DWORD colour)
{
    colour &= 0xFFFFFF;
    if (colour == 0 || colour == 0xFFFFFF)
        return colour;
    std::optional<Palette> p = PaletteOf(dc);
    if (!p)
        return 0;
    if (std::optional<DWORD> hit = RecentOrNext(*p, colour))
        return *hit;
    int best = 0;
    int64_t bestDistance = INT64_MAX;
    for (int i = 0; i < 256; ++i) {
        const DWORD entry = p->entries()[i];
        if (entry == kUnusedEntry)
            continue;
        if (entry == colour && i != 0 && i != 255) {
            const DWORD result = kPaletteIndex | static_cast<DWORD>(i);
            MakeRecent(*p, result);
            return result;
        }
        int64_t d = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int64_t delta = int64_t{(entry >> shift) & 0xFF} - ((colour >> shift) & 0xFF);
            d += delta * delta;
        }
        // The strict comparison gives a tie to the lower index. Between black and white alone,
        // 0x808080 is 3 × 128² = 49152 from black and 3 × 127² = 48387 from white, so white wins.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    if (best == 0)
        return 0;
    // Entries 0 and 255 come back as plain black and white, as they do at the top. A near match is
    // not made recent, because the recent check accepts equal colours only.
    return best == 255 ? 0xFFFFFF : kPaletteIndex | static_cast<DWORD>(best);
}

WORD DDIClassifyOutput(DDIPage* page, DeviceContext* dc, WORD style, WORD count, const KVPOINT* points,
                       const DDIPen* pen, const DDIBrush* brush, const DRAWMODE* drawMode, const KVRECT* clip,
                       const WORD* counts, PSIAREA* area)
{
    if (points == nullptr || page == nullptr || (DDIOptionByte(dc) & kOptionNoClassification) != 0)
        return 1;
    // With several polygons `count` is the number of polygons, so their point counts are added up.
    // The sum of at most 65535 WORDs fits a DWORD, and the cap keeps it from wrapping when stored
    // as a WORD.
    if (counts != nullptr) {
        DWORD sum = 0;
        for (WORD i = 0; i < count; ++i)
            sum += counts[i];
        count = static_cast<WORD>(std::min<DWORD>(sum, 0xFFFF));
    }
    // Area fills make the page heavy; both fill rules count.
    if (style == kStyleScanlines || style == kStyleRectangle || style == kStyleWindingPolygon ||
        style == kStyleAlternatePolygon)
        SetLightPage(page->pageData, false);
    PSIAREA own{};
    BoundingBox(style, count, points, clip, own);
    // The caller only wants to know about this area, so the object is not registered and neither
    // the palette nor noObjectYet changes.
    if (area != nullptr) {
        *area = own;
        PSIGetAreaInfo(page->pageScan, area, dc, &page->pageData);
        return 1;
    }
    DDIJobData& job = *JobDataOf(dc);
    job.noObjectYet = 0;
    // These brushes paint in the text and background colours, so those are what the palette needs.
    if (job.paletteCollection != 0 && brush != nullptr && drawMode != nullptr &&
        (brush->style == kBrushHatchedStyle || OneBitPattern(brush))) {
        Enter(dc, drawMode->TextColor);
        Enter(dc, drawMode->bkColor);
    }
    if (job.paletteCollection != 0 && brush != nullptr && brush->style == kBrushSolidStyle &&
        (AppFix(*dc) & kFixSolidBrushesToPalette) != 0) {
        Enter(dc, brush->colour);
        Enter(dc, brush->second);
    }
    if (drawMode != nullptr && !DDIRop2Copies(drawMode->Rop2)) {
        Set(own, kAreaNonCopy);
        // Mode 6 inverts the page and uses no pen colour, so it leaves the palette standing. Other
        // mixing modes can produce colours that were never entered.
        if (drawMode->Rop2 != 6 && job.paletteCollection != 0)
            RefusePalette(dc, false);
    } else if (drawMode != nullptr && drawMode->Rop2 == 6) {
        Set(own, kAreaNonCopy);
    }
    BrushClasses(brush, drawMode, own, true);
    // The pen brings classes worked out earlier, so its colours are not tested here.
    if (pen != nullptr)
        AddClasses(own, pen->classes);
    Register(page, dc, own);
    return 1;
}

// Returns the image's source height on each path, whether or not anything was registered.
WORD DDIClassifyImage(DDIPage* page, DeviceContext* dc, const ImageCall& image, PSIAREA* area)
{
    if (page == nullptr || image.info == nullptr || (DDIOptionByte(dc) & kOptionNoClassification) != 0)
        return image.srcHeight;
    SetLightPage(page->pageData, false);
    PSIAREA own{};
    own.left = image.destX;
    own.top = image.destY;
    // The sum is formed as an int and capped before narrowing: 30000 + 5000 gives 32767 instead of
    // wrapping to a negative edge.
    own.right = static_cast<SHORT>(std::min(32767, image.destX + image.destWidth));
    own.bottom = static_cast<SHORT>(std::min(32767, image.destY + image.destHeight));
    ClipBox(own, image.clip);
    if (area != nullptr) {
        *area = own;
        PSIGetAreaInfo(page->pageScan, area, dc, &page->pageData);
        return image.srcHeight;
    }
    JobDataOf(dc)->noObjectYet = 0;
    const BITMAPINFOHEADER& h = image.info->bmiHeader;
    // The first group replaces the page's content and needs no mark. The next two mix with the
    // page but keep the palette for now. An operation not listed ends collection, as its result
    // cannot be foreseen.
    switch (image.rop3) {
    case 0x00000042: case 0x000F0001: case 0x00330008: case 0x00AA0029:
    case 0x00CC0020: case 0x00F00021: case 0x00FF0062: break;
    case 0x00550009: case 0x008800C6: Set(own, kAreaNonCopy); break;
    case 0x00B8074A: case 0x00E20746:
        // With a one-bit mask these operations only choose between brush and page, which creates
        // no new colour.
        if (h.biPlanes == 1 && h.biBitCount == 1 && image.flag != 0) {
            if ((DDIOptionByte(dc) & kOptionIndexedColours) != 0)
                RefusePalette(dc, false);
        } else {
            Set(own, kAreaNonCopy);
        }
        break;
    default:
        RefusePalette(dc, true);
        Set(own, kAreaNonCopy);
    }
    // Mixing with the page can give colours outside the image's table, so the table no longer
    // describes the result.
    if (own.dwClass[kAreaNonCopy] != 0 && (h.biBitCount == 4 || h.biBitCount == 8))
        RefusePalette(dc, false);
    if (image.drawMode != nullptr && image.drawMode->bkMode == kTransparent && h.biBitCount != 24) {
        DDITestGrey(image.drawMode->bkColor, own);
        DDITestGrey(image.drawMode->TextColor, own);
        Enter(dc, image.drawMode->bkColor);
        Enter(dc, image.drawMode->TextColor);
    }
    // Comes after the operation switch, so that a table is not entered into a palette that the
    // operation has just turned off.
    ClassifyColourTable(page, dc, image.info, own);
    BrushClasses(image.brush, image.drawMode, own, false);
    // Marks a flagged image painted with a solid black brush; the mask drops the top byte, which
    // is no part of the colour.
    if (image.flag != 0 && image.brush != nullptr && image.brush->style == kBrushSolidStyle &&
        (image.brush->colour & 0xFFFFFF) == 0)
        Set(own, kAreaSolidBlack);
    Register(page, dc, own);
    return image.srcHeight;
}

} // namespace ddi::draw
