#include "ddi/draw/watermark_draw.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/c32/csperprinter.h"
#include "ddi/ddi_page.h"
#include "ddi/draw/draw_job.h"
#include "ddi/draw/drawing_calls.h"
#include "ddi/draw/drawmode.h"
#include "ddi/draw/group_reader.h"
#include "ddi/draw/win16.h"
#include "ddi/page_layout.h"
#include "inc/monitor.h"
#include "inc/watermark_layout.h"
#include "platform/win/wide_string.h"
#include "platform/window/wingdi.h"

namespace ddi::draw {
namespace {

constexpr DWORD kDarken = 0x008800C6;
constexpr WORD kLanguageFamilyString = 802;
constexpr WORD kNoAccumulation = 3; // a stretch mode the image accumulator leaves alone

HDC DDICreatePrinterDC(DeviceContext* dc)
{
    if (dc->pPrinter == nullptr)
        return nullptr;
    WCHAR name[257] = {};
    dc->pPrinter->GetStr(0, name, 257);
    return CreateDCW(u"WINSPOOL", name, nullptr, nullptr);
}

struct Fonts {
    HDC memory;
    HFONT font = nullptr;
    HBITMAP cell = nullptr;
    HGDIOBJ ownFont = nullptr;   // the memory DC's own, taken back before the font goes
    HGDIOBJ ownBitmap = nullptr; // and before the cell goes: a selected object is not deleted
    int w = 0, h = 0;
    TEXTMETRICW metrics{};
    ~Fonts() { Release(); }
    void Release()
    {
        if (cell != nullptr) {
            SelectObject(memory, ownBitmap);
            DeleteObject(cell);
        }
        if (font != nullptr) {
            SelectObject(memory, ownFont);
            DeleteObject(font);
        }
        cell = nullptr;
        font = nullptr;
    }
};

// The characters of a zero-terminated field.
template <size_t N>
std::u16string FieldText(const WCHAR (&field)[N])
{
    return {field, std::find(field, field + N, u'\0')};
}

// The font at a height, selected; the text's width and the widest character.
std::pair<double, double> MakeFont(Fonts& f, const WatermarkFitAsked& asked, WORD height)
{
    f.Release();
    f.font = CreateFontW(WatermarkFontHeight(asked.resolution, height), 0, asked.escapement, asked.escapement,
                         WatermarkWeight(asked.style), WatermarkItalic(asked.style), 0, 0, asked.charset, 0, 0, 0, 0,
                         asked.face.c_str());
    f.ownFont = SelectObject(f.memory, f.font);
    GetTextMetricsW(f.memory, &f.metrics);
    SetTextAlign(f.memory, TA_LEFT);
    double width = 0;
    for (char16_t c : asked.text) {
        SIZE size{};
        GetTextExtentPoint32W(f.memory, &c, 1, &size);
        width += WatermarkAdvance(c, size.cx);
    }
    return {width, static_cast<double>(f.metrics.tmMaxCharWidth)};
}

// Fits the font to the line as FitWatermark does, or takes the fit of the job's last
// drawing of the same watermark; that font selected, the text's width and the widest
// character.
std::pair<double, double> FitFont(DrawJob* job, Fonts& f, DDIWatermark& wm, const WatermarkFitAsked& asked)
{
    if (job != nullptr && job->watermarkFit && job->watermarkFit->asked == asked) {
        wm.height = job->watermarkFit->fitted;
        return MakeFont(f, asked, job->watermarkFit->measured);
    }
    std::pair<double, double> measures;
    WORD measured = wm.height;
    FitWatermark(wm.height, asked.step, asked.available, [&](WORD height) {
        measured = height;
        measures = MakeFont(f, asked, height);
        return measures;
    });
    if (job != nullptr)
        job->watermarkFit = WatermarkFit{asked, measured, wm.height};
    return measures;
}

// The side of the cell each character of the chosen font is drawn in.
void SizeCell(Fonts& f)
{
    f.w = WatermarkCellSide(3 * f.metrics.tmAveCharWidth);
    f.h = WatermarkCellSide(2 * (f.metrics.tmHeight + f.metrics.tmExternalLeading));
}

// The cell, selected and cleared. Made once the font fits, not for each height tried, and
// only when a character is not kept drawn: a poster's page asks for large cells.
void MakeCell(Fonts& f, HDC printer)
{
    f.cell = CreateCompatibleBitmap(printer, f.w, f.h);
    f.ownBitmap = SelectObject(f.memory, f.cell);
    Rectangle(f.memory, 0, 0, f.w, f.h);
}

// Whether a cell at (x, y) of the frame's own coordinates lies at least partly in the frame.
bool InFrame(const DrawingFrame& frame, const Fonts& f, int x, int y)
{
    return x < frame.width && y < frame.height && x + f.w > 0 && y + f.h > 0;
}

// The cell as drawn so far; nothing when its bits cannot be read.
std::optional<WatermarkCell> ReadCell(Fonts& f)
{
    WatermarkCell cell;
    cell.info.assign(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD), 0);
    auto* bmi = reinterpret_cast<BITMAPINFO*>(cell.info.data());
    bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    if (GetDIBits(f.memory, f.cell, 0, static_cast<UINT>(f.h), nullptr, bmi, DIB_RGB_COLORS) == 0)
        return std::nullopt;
    cell.bits.assign(bmi->bmiHeader.biSizeImage, 0);
    if (cell.bits.empty() ||
        GetDIBits(f.memory, f.cell, 0, static_cast<UINT>(f.h), cell.bits.data(), bmi, DIB_RGB_COLORS) == 0)
        return std::nullopt;
    return cell;
}

void DrawCell(DeviceContext* dc, const WatermarkCell& cell, const Fonts& f, int x, int y)
{
    DRAWMODE mode = MakeDrawMode(kRop2CopyPen, kOpaque, kWhite, 0);
    SetDrawModeField<WORD>(mode, kStretchBltModeAt, kNoAccumulation);
    StretchDIBitsWin16(dc, 0, static_cast<SHORT>(x), static_cast<SHORT>(y), static_cast<SHORT>(f.w),
                       static_cast<SHORT>(f.h), 0, 0, static_cast<WORD>(f.w), static_cast<WORD>(f.h), cell.bits.data(),
                       reinterpret_cast<const BITMAPINFO*>(cell.info.data()), nullptr, kDarken, nullptr, &mode, nullptr,
                       0);
}

// The job's kept cells for this watermark in this colour, emptied when another was drawn
// last; null without the job's drawing state.
WatermarkCells* KeptCells(DrawJob* job, const WatermarkFitAsked& asked, DWORD colour)
{
    if (job == nullptr)
        return nullptr;
    if (!job->watermarkCells || job->watermarkCells->asked != asked || job->watermarkCells->colour != colour)
        job->watermarkCells = WatermarkCells{asked, colour, {}, 0};
    return &*job->watermarkCells;
}

} // namespace

BOOL DDIDrawWatermark(DeviceContext* dc, DDIWatermark* wm)
{
    DDIJobData* job = JobDataOf(dc);
    if (dc->lLastError < 0 || job == nullptr || job->currentPage == nullptr || wm == nullptr)
        return FALSE;
    const HDC printer = DDICreatePrinterDC(dc);
    const HDC memory = printer != nullptr ? CreateCompatibleDC(printer) : nullptr;
    if (memory == nullptr) {
        if (printer != nullptr)
            DeleteDC(printer);
        return FALSE;
    }
    FlushImages(dc);
    DDIPage& page = *job->currentPage;
    const PUBLICPAGEDATA& pd = page.pageData;
    const std::u16string text = FieldText(wm->text);
    wm->working = wm->color;
    if (text.size() == 1)
        wm->spread = 0;
    SetMapMode(memory, MM_TEXT);
    SetBkMode(memory, OPAQUE);
    SelectObject(memory, GetStockObject(WHITE_PEN));
    const WORD resolution = page.colour.Present() ? static_cast<WORD>(page.colour.page.xRes)
                            : page.black.Present() ? static_cast<WORD>(page.black.page.xRes)
                                                   : pd.xGdiRes;
    const WORD step = WatermarkSizeStep(pd.xGdiRes, pd.xResB);
    const LONG I = static_cast<LONG>(pd.pfPage.dwWidth) - pd.pfPage.wLeftMargin - pd.pfPage.wRightMargin;
    const LONG J = static_cast<LONG>(pd.pfPage.dwHeight) - pd.pfPage.wTopMargin - pd.pfPage.wBottomMargin;
    const bool rotated = wm->rotated != 0;
    const WatermarkLine line = WatermarkLineOf(rotated, wm->customAngle != 0, wm->angle, I, J);
    WCHAR family[64] = {};
    Monitor::MonLoadString(kLanguageFamilyString, family, 64);
    const BYTE charset = WatermarkCharset(family);
    Fonts f{memory};
    const WatermarkFitAsked asked{
        text, FieldText(wm->faceName), wm->height, wm->style, resolution, line.escapement, charset, step, line.length};
    const auto [textWidth, widest] = FitFont(DrawJobOf(dc), f, *wm, asked);
    SizeCell(f);
    SetTextColor(memory, wm->color);
    WatermarkCells* kept = KeptCells(DrawJobOf(dc), asked, wm->color);
    bool cellDrawnOn = false;
    const WatermarkPath path =
        WatermarkPathOf(line, rotated, wm->spread != 0, text.size(), I, J, textWidth, widest,
                        f.metrics.tmHeight + f.metrics.tmExternalLeading, f.h);
    double along = path.first;
    // The text is laid over the whole page; each pass draws it in its own frame, so the tiles
    // of a poster join into one watermark, and a character off the tile draws nothing there.
    const DrawingFrame frame = DDIDrawingFrame(dc, pd);
    for (char16_t c : text) {
        SIZE size{};
        GetTextExtentPoint32W(memory, &c, 1, &size);
        double ox = 0, oy = 0;
        if (rotated) {
            const double cs = line.cosine, sn = line.sine;
            const double xs[4] = {0, size.cx * cs, size.cy * sn, size.cx * cs + size.cy * sn};
            const double ys[4] = {0, -size.cx * sn, size.cy * cs, size.cy * cs - size.cx * sn};
            const double left = *std::min_element(xs, xs + 4), right = *std::max_element(xs, xs + 4);
            const double top = *std::min_element(ys, ys + 4), bottom = *std::max_element(ys, ys + 4);
            ox = std::trunc((f.w - (right - left + 1)) / 2 - left);
            oy = std::trunc((f.h - (bottom - top + 1)) / 2 - top);
        }
        const auto [px, py] = path.At(along);
        const int cellX = static_cast<int>(px - ox) - frame.x, cellY = static_cast<int>(py - oy) - frame.y;
        if (InFrame(frame, f, cellX, cellY)) {
            const std::tuple<char16_t, int, int> key{c, static_cast<int>(ox), static_cast<int>(oy)};
            const auto found = kept != nullptr ? kept->cells.find(key) : decltype(kept->cells)::iterator{};
            if (kept != nullptr && found != kept->cells.end()) {
                DrawCell(dc, found->second, f, cellX, cellY);
            } else {
                if (f.cell == nullptr)
                    MakeCell(f, printer);
                else if (cellDrawnOn)
                    Rectangle(memory, 0, 0, f.w, f.h);
                TextOutW(memory, static_cast<int>(ox), static_cast<int>(oy), &c, 1);
                cellDrawnOn = true;
                if (std::optional<WatermarkCell> cell = ReadCell(f)) {
                    DrawCell(dc, *cell, f, cellX, cellY);
                    const size_t bytes = cell->info.size() + cell->bits.size();
                    if (kept != nullptr && kept->bytes + bytes <= WatermarkCells::kMostBytes) {
                        kept->bytes += bytes;
                        kept->cells.emplace(key, std::move(*cell));
                    }
                }
            }
        }
        along += WatermarkAdvance(c, size.cx) + path.gap;
        if (!path.OnPage(along))
            break;
    }
    f.Release();
    DeleteDC(memory);
    DeleteDC(printer);
    FlushImages(dc);
    return dc->lLastError < 0 ? FALSE : TRUE;
}

namespace {

int CountFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM param)
{
    ++*reinterpret_cast<size_t*>(param);
    return 1;
}

int KeepFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param)
{
    auto* names = reinterpret_cast<std::vector<std::u16string>*>(param);
    names->emplace_back(font->lfFaceName, std::find(font->lfFaceName, font->lfFaceName + 32, u'\0'));
    return 1;
}

// The printer's faces, enumerated once per job; none when no printer DC can be made. The list
// points at names the job's drawing state keeps.
List* DDILoadDeviceFonts(DeviceContext* dc)
{
    const HDC printer = DDICreatePrinterDC(dc);
    if (printer == nullptr)
        return nullptr;
    size_t count = 0;
    EnumFontsW(printer, nullptr, CountFace, reinterpret_cast<LPARAM>(&count));
    std::vector<std::u16string> names;
    if (count != 0)
        EnumFontsW(printer, nullptr, KeepFace, reinterpret_cast<LPARAM>(&names));
    DeleteDC(printer);
    DrawJob* job = DrawJobOf(dc);
    if (names.empty() || job == nullptr)
        return nullptr;
    job->deviceFonts = std::move(names);
    auto* list = new List();
    for (std::u16string& name : job->deviceFonts)
        list->AddTail(&name);
    return list;
}

} // namespace

BOOL DDIQueryDeviceFont(DeviceContext* dc)
{
    DDISpoolJobState* state = JobStateOf(dc);
    if (state == nullptr)
        return FALSE;
    GroupReader reader(*state);
    if (reader.Left() < 68)
        return FALSE;
    const BYTE* packet = reader.Here();
    if (reader.Read(68) < 0)
        return FALSE;
    std::u16string face;
    for (size_t i = 0; i < 31; ++i) {
        const WCHAR c = Load<WCHAR>(packet + 4 + 2 * i);
        if (c == 0)
            break;
        face.push_back(c);
    }
    if (state->deviceFonts == nullptr)
        state->deviceFonts = DDILoadDeviceFonts(dc);
    if (state->deviceFonts == nullptr)
        return FALSE;
    for (WORD i = 0; i < state->deviceFonts->Count(); ++i) {
        const auto* name = static_cast<const std::u16string*>(state->deviceFonts->Peek(i));
        if (name != nullptr && lstrcmpiW(name->c_str(), face.c_str()) == 0)
            return TRUE;
    }
    return FALSE;
}

} // namespace ddi::draw
