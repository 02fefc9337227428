// The one-bit surface of a page on which the operating system draws text: a memory DC with a
// DIB section the size of the page, made on a printer's information context (or the
// display's), white when idle.
#include <algorithm>
#include <cstring>

#include "platform/win/global_memory.h"
#include "platform/window/wingdi.h"
#include "render/buffer/render_buffer.h"
#include "render/text/nt_text.h"

namespace qx::render {
namespace {

HDC OpenInformationDc(const WCHAR* printer)
{
    if (printer != nullptr) {
        if (const HDC dc = CreateDCW(u"WINSPOOL", printer, nullptr, nullptr); dc != nullptr)
            return dc;
    }
    return CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
}

HGLOBAL MakeBitmapInfo(HDC dc, LONG width, LONG height)
{
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(NTTextBitmapInfo));
    auto* info = static_cast<NTTextBitmapInfo*>(GlobalLock(block));
    if (info == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    const LONG perMetre = GetDeviceCaps(dc, LOGPIXELSX) * 1000 / 25;
    info->header = {sizeof(BITMAPINFOHEADER), width, height, 1, 1, BI_RGB, 0, perMetre, perMetre, 2, 0};
    info->colours[0] = {0, 0, 0, 0};
    info->colours[1] = {0xFF, 0xFF, 0xFF, 0};
    GlobalUnlock(block);
    return block;
}

// The memory DC and its section; false (and nothing kept) on any failure.
bool MakeSection(NTTextSurface& s, const WCHAR* printer)
{
    const HDC information = OpenInformationDc(printer);
    if (information == nullptr)
        return false;
    s.memoryDc = CreateCompatibleDC(information);
    DeleteDC(information);
    if (s.memoryDc == nullptr)
        return false;
    s.infoBlock = MakeBitmapInfo(s.memoryDc, s.width, s.height);
    const auto* info = static_cast<const BITMAPINFO*>(GlobalLock(s.infoBlock));
    void* bits = nullptr;
    if (info != nullptr)
        s.section = CreateDIBSection(s.memoryDc, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    GlobalUnlock(s.infoBlock);
    if (s.section != nullptr)
        s.previousBitmap = SelectObject(s.memoryDc, s.section);
    if (s.previousBitmap == nullptr) {
        DeleteObject(s.section);
        GlobalFree(s.infoBlock);
        DeleteDC(s.memoryDc);
        return false;
    }
    s.bits = static_cast<BYTE*>(bits);
    return true;
}

} // namespace

int RBMakeTextSurface(RenderBuffer& buffer, const WCHAR* printer, bool rotated, Res_2d packetRes)
{
    const PAGESTUFFtag& page = buffer.Page();
    const LONG a = page.sWidth, b = page.wRows;
    if (a <= 0 || b <= 0)
        return 0;
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(NTTextSurface));
    auto* s = static_cast<NTTextSurface*>(GlobalLock(block));
    if (s == nullptr) {
        GlobalFree(block);
        return -1;
    }
    // A turned page draws its text on a landscape surface; any other page on one of its own
    // shape, landscape too when the page is.
    s->width = rotated ? std::max(a, b) : a;
    s->height = rotated ? std::min(a, b) : b;
    if (!MakeSection(*s, printer)) {
        GlobalUnlock(block);
        GlobalFree(block);
        return 0;
    }
    SetMapperFlags(s->memoryDc, 0);
    s->packetRes = packetRes;
    s->pageRes = {page.xRes, page.yRes};
    s->rowBytes = (static_cast<DWORD>(s->width) + 31) / 32 * 4;
    std::memset(s->bits, 0xFF, static_cast<size_t>(s->rowBytes) * static_cast<size_t>(s->height));
    GdiFlush();
    GlobalUnlock(block);
    buffer.ntTextSurface = block;
    return 1;
}

void RBFreeTextSurface(RenderBuffer& buffer)
{
    const HGLOBAL block = buffer.ntTextSurface;
    auto* s = static_cast<NTTextSurface*>(GlobalLock(block));
    if (s != nullptr) {
        SelectObject(s->memoryDc, s->previousBitmap);
        DeleteDC(s->memoryDc);
        DeleteObject(s->section);
        GlobalFree(s->infoBlock);
        GlobalUnlock(block);
    }
    if (block != nullptr)
        GlobalFree(block);
    buffer.ntTextSurface = nullptr;
}

} // namespace qx::render
