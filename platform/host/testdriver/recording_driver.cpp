// The recording test driver.
#include "platform/host/testdriver/recording_driver.h"

#include "platform/gdi/winddi.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr ULONG kMagic = 0x52454344;

// Hooks read this when they are called, so page size and banding must stay unchanged from
// EnablePdev until the page is done.
RecordingDriverConfig config{FALSE, FALSE, 400, 200, 2, TRUE};
std::vector<std::string> lines;

// The driver's state for one device. The engine holds it as an opaque DHPDEV, from EnablePdev
// until DisablePdev deletes it.
struct Pdev {
    ULONG magic = kMagic;
    HPALETTE palette = nullptr;
    HSURF surface = nullptr;
    HDEV hdev = nullptr;
    int scale = 0;
    ULONG band = 0;
    POINTL origin{};
    ULONG nextBrush = 0;
};

// The attribute lets the compiler check arguments against the format. A line longer than 511
// characters is cut to fit the buffer.
__attribute__((format(printf, 1, 2))) void Log(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    lines.emplace_back(line);
}

// Gives null for a missing surface, for one with no device attached and for one whose magic does
// not match. A surface gets its device handle when EnableSurface associates it with the HDEV.
Pdev* PdevOf(SURFOBJ* pso)
{
    auto* pdev = pso ? reinterpret_cast<Pdev*>(pso->dhpdev) : nullptr;
    return pdev && pdev->magic == kMagic ? pdev : nullptr;
}

LONG BandHeight()
{
    // The division drops any remainder: 200 rows in 2 bands give 100 each, while 200 in 3 give 66
    // and leave two rows outside the bands. The band count must not be zero while banding is on.
    return config.banding ? config.pageHeight / static_cast<LONG>(config.bands) : config.pageHeight;
}

// "complexity:rectangles" through the engine's enumeration.
std::string ClipText(CLIPOBJ* pco)
{
    if (!pco)
        return "none";
    ULONG total = 0;
    // Only a complex clip is enumerated. A trivial or single-rectangle clip counts as one, so its
    // text ends in ":1".
    if (pco->iDComplexity == DC_COMPLEX) {
        CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, CD_ANY, 0xFFFFFFFF);
        struct {
            ULONG c;
            RECTL rects[8];
        } batch;
        BOOL more = TRUE;
        while (more) {
            // The call that returns FALSE can still deliver rectangles, so the count is added
            // before the loop tests the result. Twenty rectangles arrive as 8, 8 and 4.
            more = CLIPOBJ_bEnum(pco, sizeof batch, &batch.c);
            total += batch.c;
        }
    } else {
        total = 1;
    }
    return std::to_string(pco->iDComplexity) + ":" + std::to_string(total);
}

std::string BrushText(BRUSHOBJ* pbo)
{
    if (!pbo)
        return "none";
    char text[32];
    // A colour index of 0xFFFFFFFF marks a brush that is not solid. Any other value is the device
    // colour itself and needs no realization.
    if (pbo->iSolidColor != 0xFFFFFFFF) {
        std::snprintf(text, sizeof text, "solid:%06x", pbo->iSolidColor);
        return text;
    }
    // Asking for the realization makes the engine call RealizeBrush if the brush has none yet. The
    // RealizeBrush line therefore comes before the line of the hook that is still building its
    // text. The number read here is the one RealizeBrush stored.
    const auto* number = static_cast<const ULONG*>(BRUSHOBJ_pvGetRbrush(pbo));
    return number ? "realized:" + std::to_string(*number) : "unrealized";
}

std::string RectText(const RECTL* r)
{
    if (!r)
        return "none";
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", r->left, r->top, r->right, r->bottom);
    return text;
}

std::string SourceText(SURFOBJ* pso, XLATEOBJ* pxlo)
{
    if (!pso)
        return "none";
    std::string text = "bmf" + std::to_string(pso->iBitmapFormat) + " " + std::to_string(pso->sizlBitmap.cx) + "x" +
                       std::to_string(pso->sizlBitmap.cy);
    // The three parts are the translation's flags, its number of entries and what it makes of one
    // fixed source colour, so a changed translation shows in the log.
    if (pxlo) {
        text += " xlate=" + std::to_string(pxlo->flXlate) + "/" + std::to_string(pxlo->cEntries) + "/" +
                std::to_string(XLATEOBJ_iXlate(pxlo, 0x7C00));
    }
    return text;
}

// Points of every batch, and lines of the clipped-line enumeration.
std::string PathText(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, LINEATTRS* pla)
{
    ULONG points = 0;
    PATHDATA data;
    PATHOBJ_vEnumStart(ppo);
    BOOL more = TRUE;
    while (more) {
        // As with clip rectangles, the last batch comes with FALSE and still has to be counted.
        more = PATHOBJ_bEnum(ppo, &data);
        points += data.count;
    }
    ULONG records = 0, runs = 0;
    // The union gives the record room for more runs than the one declared in CLIPLINE. A line with
    // more runs than fit continues in a further record, so "lines" counts records rather than
    // distinct lines.
    union {
        CLIPLINE line;
        BYTE room[112];
    } record;
    // Clip lines have their own enumeration, started separately from the points. Fills pass no
    // line attributes.
    PATHOBJ_vEnumStartClipLines(ppo, pco, pso, pla);
    more = TRUE;
    while (more) {
        more = PATHOBJ_bEnumClipLines(ppo, sizeof record, &record.line);
        ++records;
        runs += record.line.c;
    }
    return "points=" + std::to_string(points) + " lines=" + std::to_string(records) + " runs=" + std::to_string(runs);
}

DHPDEV EnablePdev(DEVMODEW* pdm, LPWSTR, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps, GDIINFO* pGdiInfo,
                  ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev, LPWSTR, HANDLE)
{
    // Owned by the engine's handle from here on; DisablePdev frees it.
    auto* pdev = new Pdev;
    pdev->scale = pdm ? pdm->dmScale : 0;
    pdev->hdev = hdev;
    pdev->palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    for (ULONG i = 0; i < cPat; ++i)
        phsurfPatterns[i] = nullptr;
    // Each structure is written only when the caller's buffer is large enough for the whole of it.
    if (cjCaps >= sizeof(GDIINFO)) {
        *pGdiInfo = {};
        pGdiInfo->ulHorzRes = static_cast<ULONG>(config.pageWidth);
        pGdiInfo->ulVertRes = static_cast<ULONG>(config.pageHeight);
        pGdiInfo->ulLogPixelsX = pGdiInfo->ulLogPixelsY = 300;
    }
    if (cjDevInfo >= sizeof(DEVINFO)) {
        *pdi = {};
        // The engine receives the palette handle but the driver still owns it, so the palette must
        // live until DisablePdev.
        pdi->hpalDefault = pdev->palette;
    }
    Log("EnablePDEV scale=%d", pdev->scale);
    return reinterpret_cast<DHPDEV>(pdev);
}

void CompletePdev(DHPDEV dhpdev, HDEV hdev)
{
    // EnableSurface passes this handle to EngAssociateSurface, so it must be in place before the
    // surface is made.
    reinterpret_cast<Pdev*>(dhpdev)->hdev = hdev;
    Log("CompletePDEV");
}

BOOL ResetPdev(DHPDEV from, DHPDEV to)
{
    // The new device continues the old one's brush numbering, so numbers logged after a reset do
    // not repeat earlier ones.
    reinterpret_cast<Pdev*>(to)->nextBrush = reinterpret_cast<Pdev*>(from)->nextBrush;
    Log("ResetPDEV");
    return TRUE;
}

void DisablePdev(DHPDEV dhpdev)
{
    auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
    // The palette handle is stored in the object, so it is released before the object is deleted.
    EngDeletePalette(pdev->palette);
    delete pdev;
    Log("DisablePDEV");
}

HSURF EnableSurface(DHPDEV dhpdev)
{
    auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
    const SIZEL size{config.pageWidth, BandHeight()};
    // Rows of one bit per pixel are rounded up to whole 32-bit words: a width of 400 gives 431 /
    // 32 = 13 words, or 52 bytes.
    const LONG stride = ((config.pageWidth + 31) / 32) * 4;
    // Without pixels of its own to pass, the driver lets the engine allocate them. The bitmap is
    // not marked top-down, which is why TextOut must cope with a negative lDelta.
    HSURF surface = reinterpret_cast<HSURF>(EngCreateBitmap(size, stride, BMF_1BPP, 0, nullptr));
    // The engine calls a drawing hook for this surface only if its flag is given here. A new
    // drawing hook therefore needs a flag here as well as an entry in the hooks table.
    EngAssociateSurface(surface, pdev->hdev,
                        HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_PAINT | HOOK_STROKEPATH | HOOK_FILLPATH |
                            HOOK_STROKEANDFILLPATH | HOOK_LINETO | HOOK_COPYBITS);
    if (config.banding)
        EngMarkBandingSurface(surface);
    pdev->surface = surface;
    Log("EnableSurface %dx%d", size.cx, size.cy);
    return surface;
}

void DisableSurface(DHPDEV dhpdev)
{
    auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
    EngDeleteSurface(pdev->surface);
    pdev->surface = nullptr;
    Log("DisableSurface");
}

BOOL StartDoc(SURFOBJ*, LPWSTR, DWORD job)
{
    Log("StartDoc job=%u", job);
    return TRUE;
}

BOOL EndDoc(SURFOBJ*, FLONG fl)
{
    Log("EndDoc %u", fl);
    return TRUE;
}

BOOL StartPage(SURFOBJ*)
{
    Log("StartPage");
    return TRUE;
}

BOOL SendPage(SURFOBJ*)
{
    Log("SendPage");
    return TRUE;
}

BOOL StartBanding(SURFOBJ* pso, POINTL* origin)
{
    Pdev* pdev = PdevOf(pso);
    pdev->band = 0;
    // The origin goes both to the engine and into the device, since the drawing hooks log its y as
    // "band=".
    pdev->origin = *origin = {0, 0};
    Log("StartBanding %d,%d", origin->x, origin->y);
    return TRUE;
}

BOOL NextBand(SURFOBJ* pso, POINTL* origin)
{
    Pdev* pdev = PdevOf(pso);
    ++pdev->band;
    // With 200 rows in 2 bands, the first call moves to 0,100 and the second answers -1,-1, which
    // tells the engine that the page has no more bands.
    if (pdev->band >= config.bands)
        *origin = {-1, -1};
    else
        *origin = {0, static_cast<LONG>(pdev->band) * BandHeight()};
    pdev->origin = *origin;
    Log("NextBand %d,%d", origin->x, origin->y);
    return TRUE;
}

ULONG Escape(SURFOBJ*, ULONG escape, ULONG cjIn, PVOID, ULONG, PVOID)
{
    Log("Escape %u in=%u", escape, cjIn);
    // Every support query is answered with yes, whichever escape it asks about; all other escapes
    // return 0, meaning not supported.
    return escape == QUERYESCSUPPORT ? 1 : 0;
}

BOOL RealizeBrush(BRUSHOBJ* pbo, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* pxlo, ULONG hatch)
{
    Pdev* pdev = PdevOf(target);
    // The engine owns this memory and keeps it with the brush. BrushText later reads the number
    // back through BRUSHOBJ_pvGetRbrush.
    auto* number = static_cast<ULONG*>(BRUSHOBJ_pvAllocRbrush(pbo, sizeof(ULONG)));
    if (!pdev || !number)
        return FALSE;
    *number = pdev->nextBrush++;
    // Starts as zeros so that the log is well defined when the translation supplies fewer than two
    // source colours.
    ULONG colours[2] = {};
    XLATEOBJ_cGetPalette(pxlo, XO_SRCPALETTE, 2, colours);
    Log("RealizeBrush hatch=%u pattern=%s colours=%06x,%06x number=%u", hatch, SourceText(pattern, nullptr).c_str(),
        colours[0], colours[1], *number);
    return TRUE;
}

BOOL LineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* bounds, MIX mix)
{
    Log("LineTo band=%d clip=%s brush=%s (%d,%d)-(%d,%d) bounds=%s mix=%x", PdevOf(pso)->origin.y,
        ClipText(pco).c_str(), BrushText(pbo).c_str(), x1, y1, x2, y2, RectText(bounds).c_str(), mix);
    return TRUE;
}

BOOL StrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ*, BRUSHOBJ* pbo, POINTL*, LINEATTRS* pla, MIX)
{
    // Refusing before any enumeration hands the untouched path back to the engine. The refusal
    // leaves its own line, so the log shows the attempt as well as whatever the engine draws
    // instead.
    if (config.refuseBeziers && (ppo->fl & PO_BEZIERS)) {
        Log("StrokePath refused");
        return FALSE;
    }
    Log("StrokePath band=%d curves=%u %s clip=%s brush=%s styles=%u", PdevOf(pso)->origin.y, ppo->cCurves,
        PathText(pso, ppo, pco, pla).c_str(), ClipText(pco).c_str(), BrushText(pbo).c_str(), pla ? pla->cstyle : 0);
    return TRUE;
}

BOOL FillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL*, MIX, FLONG options)
{
    // refuseFills turns down straight and curved paths alike, whereas refuseBeziers affects only
    // those with curves.
    if (config.refuseFills || (config.refuseBeziers && (ppo->fl & PO_BEZIERS))) {
        Log("FillPath refused");
        return FALSE;
    }
    Log("FillPath band=%d %s clip=%s brush=%s options=%u", PdevOf(pso)->origin.y,
        PathText(pso, ppo, pco, nullptr).c_str(), ClipText(pco).c_str(), BrushText(pbo).c_str(), options);
    return TRUE;
}

BOOL StrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ*, BRUSHOBJ* stroke, LINEATTRS* pla,
                       BRUSHOBJ* fill, POINTL*, MIX, FLONG)
{
    // refuseFills has no effect here: this hook turns down only paths with curves.
    if (config.refuseBeziers && (ppo->fl & PO_BEZIERS)) {
        Log("StrokeAndFillPath refused");
        return FALSE;
    }
    Log("StrokeAndFillPath band=%d %s stroke=%s fill=%s", PdevOf(pso)->origin.y, PathText(pso, ppo, pco, pla).c_str(),
        BrushText(stroke).c_str(), BrushText(fill).c_str());
    return TRUE;
}

BOOL Paint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL*, MIX mix)
{
    // A null clip has no bounds to read, so RectText receives null and writes "none".
    Log("Paint band=%d clip=%s bounds=%s brush=%s mix=%x", PdevOf(pso)->origin.y, ClipText(pco).c_str(),
        RectText(pco ? &pco->rclBounds : nullptr).c_str(), BrushText(pbo).c_str(), mix);
    return TRUE;
}

BOOL BitBlt(SURFOBJ* pso, SURFOBJ* src, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* target, POINTL*, POINTL*,
            BRUSHOBJ* pbo, POINTL*, ROP4 rop4)
{
    Log("BitBlt band=%d src=%s clip=%s rect=%s brush=%s rop=%x", PdevOf(pso)->origin.y, SourceText(src, pxlo).c_str(),
        ClipText(pco).c_str(), RectText(target).c_str(), BrushText(pbo).c_str(), rop4);
    return TRUE;
}

BOOL CopyBits(SURFOBJ* pso, SURFOBJ* src, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* target, POINTL*)
{
    Log("CopyBits band=%d src=%s clip=%s rect=%s", PdevOf(pso)->origin.y, SourceText(src, pxlo).c_str(),
        ClipText(pco).c_str(), RectText(target).c_str());
    return TRUE;
}

BOOL StretchBlt(SURFOBJ* pso, SURFOBJ* src, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL*,
                RECTL* dest, RECTL* source, POINTL*, ULONG mode)
{
    Log("StretchBlt band=%d src=%s clip=%s dest=%s source=%s mode=%u ca=%u", PdevOf(pso)->origin.y,
        SourceText(src, pxlo).c_str(), ClipText(pco).c_str(), RectText(dest).c_str(), RectText(source).c_str(), mode,
        pca ? pca->caSize : 0);
    return TRUE;
}

// Renders the string black on white into the surface, as a driver that ships rendered
// text does, and counts the inked pixels.
BOOL TextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* extra, RECTL* opaque, BRUSHOBJ* fore,
             BRUSHOBJ* back, POINTL* origin, MIX mix)
{
    // lDelta is negative for a bottom-up bitmap, where pvScan0 is the top row at the highest
    // address. Adding y * lDelta reaches row y in both layouts, but the byte count of a row must
    // be positive.
    const LONG stride = pso->lDelta < 0 ? -pso->lDelta : pso->lDelta;
    // The whole surface is whitened for each string, so the ink counted below belongs to this call
    // alone and earlier text is lost.
    for (LONG y = 0; y < pso->sizlBitmap.cy; ++y) {
        auto* row = static_cast<BYTE*>(pso->pvScan0) + y * pso->lDelta;
        for (LONG i = 0; i < stride; ++i)
            row[i] = 0xFF;
    }
    const BOOL drawn = EngTextOut(pso, pstro, pfo, pco, extra, opaque, fore, back, origin, mix);
    ULONG ink = 0;
    for (LONG y = 0; y < pso->sizlBitmap.cy; ++y) {
        const auto* row = static_cast<const BYTE*>(pso->pvScan0) + y * pso->lDelta;
        // Pixels run from the high bit down, and a clear bit is ink. Pixel 10 is in byte 1 under
        // the mask 0x80 >> 2 = 0x20. Stopping at cx leaves out the padding bits at the end of a
        // row.
        for (LONG x = 0; x < pso->sizlBitmap.cx; ++x)
            ink += (row[x >> 3] & (0x80 >> (x & 7))) ? 0 : 1;
    }
    IFIMETRICS* ifi = FONTOBJ_pifi(pfo);
    // The family name is found by a byte offset from the start of the metrics, so the pointer is
    // stepped in bytes before it is read as UTF-16. Only its first letter is logged.
    const auto* family = reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFamilyName);
    Log("TextOut band=%d glyphs=%u drawn=%d ink=%u box=%s clip=%s family=%c mix=%x", PdevOf(pso)->origin.y,
        pstro->cGlyphs, drawn, ink, RectText(&pstro->rclBkGround).c_str(), ClipText(pco).c_str(),
        static_cast<char>(family[0]), mix);
    return drawn;
}

// The cast erases the function's type, so the compiler cannot compare a hook with the signature
// the engine calls it by. Each hook's parameters must be kept in step with its index by hand.
template <class Function>
PFN Hook(Function function)
{
    return reinterpret_cast<PFN>(function);
}

DRVFN hooks[] = {
    {INDEX_DrvEnablePDEV, Hook(&EnablePdev)},
    {INDEX_DrvCompletePDEV, Hook(&CompletePdev)},
    {INDEX_DrvResetPDEV, Hook(&ResetPdev)},
    {INDEX_DrvDisablePDEV, Hook(&DisablePdev)},
    {INDEX_DrvEnableSurface, Hook(&EnableSurface)},
    {INDEX_DrvDisableSurface, Hook(&DisableSurface)},
    {INDEX_DrvStartBanding, Hook(&StartBanding)},
    {INDEX_DrvNextBand, Hook(&NextBand)},
    {INDEX_DrvStartDoc, Hook(&StartDoc)},
    {INDEX_DrvEndDoc, Hook(&EndDoc)},
    {INDEX_DrvStartPage, Hook(&StartPage)},
    {INDEX_DrvSendPage, Hook(&SendPage)},
    {INDEX_DrvBitBlt, Hook(&BitBlt)},
    {INDEX_DrvStretchBlt, Hook(&StretchBlt)},
    {INDEX_DrvCopyBits, Hook(&CopyBits)},
    {INDEX_DrvLineTo, Hook(&LineTo)},
    {INDEX_DrvPaint, Hook(&Paint)},
    {INDEX_DrvStrokePath, Hook(&StrokePath)},
    {INDEX_DrvFillPath, Hook(&FillPath)},
    {INDEX_DrvStrokeAndFillPath, Hook(&StrokeAndFillPath)},
    {INDEX_DrvRealizeBrush, Hook(&RealizeBrush)},
    {INDEX_DrvTextOut, Hook(&TextOut)},
    {INDEX_DrvEscape, Hook(&Escape)},
};

} // namespace

extern "C" BOOL DrvEnableDriver(ULONG engineVersion, ULONG cj, DRVENABLEDATA* pded)
{
    if (engineVersion < DDI_DRIVER_VERSION_NT5 || cj < sizeof(DRVENABLEDATA) || !pded)
        return FALSE;
    pded->iDriverVersion = DDI_DRIVER_VERSION_NT5;
    pded->c = sizeof hooks / sizeof hooks[0];
    // The engine gets a pointer to the table, not a copy, so the table has static storage.
    pded->pdrvfn = hooks;
    Log("EnableDriver");
    return TRUE;
}

extern "C" void DrvDisableDriver()
{
    Log("DisableDriver");
}

extern "C" void QxhConfigure(const RecordingDriverConfig* next)
{
    // Copied whole, so the caller's structure need not outlive the call; the pointer must not be
    // null.
    config = *next;
}

extern "C" ULONG QxhLogCount()
{
    return static_cast<ULONG>(lines.size());
}

extern "C" const char* QxhLogLine(ULONG index)
{
    // The text belongs to the log, and the pointer is good only until another line is added or the
    // log is cleared. An index past the end gives an empty string.
    return index < lines.size() ? lines[index].c_str() : "";
}

extern "C" void QxhClearLog()
{
    lines.clear();
}
