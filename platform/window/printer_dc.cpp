// Printer device contexts and the DIB view of bitmaps: what printer drivers ask of the drawing
// interface to render text themselves.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/win/wide_string.h"
#include "platform/window/display.h"
#include "platform/window/gdi_impl.h"

using namespace qx::window;

extern "C" {

// Gives a memory context in place of a real printer's, or null when no driver is named or the
// device is not known.
HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR, const void*)
{
    if (driver == nullptr || !InformationDeviceExists(driver, device))
        return nullptr;
    // A colour device: bitmaps made compatible with it are colour bitmaps.
    const HDC dc = CreateCompatibleDC(nullptr);
    if (dc != nullptr)
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(NewBitmap(std::make_shared<Canvas>(1, 1, false, 0xFFFFFF))));
    return dc;
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR face)
{
    // Starting from zeros keeps the face name terminated: the copy below stops one short of the
    // array, so a longer name is cut and a null face leaves the name empty.
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfEscapement = escapement;
    font.lfOrientation = orientation;
    font.lfWeight = weight;
    font.lfItalic = static_cast<BYTE>(italic);
    font.lfUnderline = static_cast<BYTE>(underline);
    font.lfStrikeOut = static_cast<BYTE>(strikeOut);
    font.lfCharSet = static_cast<BYTE>(charSet);
    font.lfOutPrecision = static_cast<BYTE>(outPrecision);
    font.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    font.lfQuality = static_cast<BYTE>(quality);
    font.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face != nullptr)
        for (size_t i = 0; i + 1 < std::size(font.lfFaceName) && face[i] != 0; ++i)
            font.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&font);
}

// Text is drawn from its cell's top or from its baseline; the horizontal alignment is left.
UINT SetTextAlign(HDC handle, UINT align)
{
    Dc* dc = DcOf(handle);
    if (dc == nullptr)
        return GDI_ERROR;
    // Bits outside TA_BASELINE are dropped before storing, so horizontal flags do not come back as
    // the previous alignment on the next call.
    return std::exchange(dc->state.textAlign, align & TA_BASELINE);
}

// Works in two ways. Without bits it fills in the header and returns the height; with bits it
// copies rows and returns how many. The depth comes from the canvas in both, so a caller sizes its
// buffer from the first call.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT)
{
    const std::shared_ptr<Canvas> canvas = BitmapCanvas(bitmap);
    if (DcOf(dc) == nullptr || canvas == nullptr || info == nullptr)
        return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    const WORD depth = canvas->mono ? 1 : 24;
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which take 4 words
    // or 16 bytes.
    const DWORD stride = ((static_cast<DWORD>(canvas->width) * depth + 31) / 32) * 4;
    if (bits == nullptr) {
        h = {sizeof(BITMAPINFOHEADER), canvas->width, canvas->height, 1, depth, BI_RGB,
             stride * static_cast<DWORD>(canvas->height), 0, 0, depth == 1 ? 2u : 0u, 0};
        // Index 0 is black and 1 is white. bmiColors is declared with one entry, so the caller
        // must have room for a second behind it.
        if (depth == 1) {
            info->bmiColors[0] = {0, 0, 0, 0};
            (&info->bmiColors[0])[1] = {0xFF, 0xFF, 0xFF, 0};
        }
        return canvas->height;
    }
    // Rows past the top of the picture are not copied: with a height of 8, start 6 and 10 lines
    // give 2 rows.
    const UINT last = std::min<UINT>(start + lines, static_cast<UINT>(canvas->height));
    auto* out = static_cast<BYTE*>(bits);
    for (UINT row = start; row < last; ++row) {
        BYTE* line = out + static_cast<size_t>(row - start) * stride;
        // Clears the padding, and the pixels of a 1-bit row too, since the loop below only sets
        // bits.
        std::memset(line, 0, stride);
        const int y = canvas->height - 1 - static_cast<int>(row); // bottom-up
        for (int x = 0; x < canvas->width; ++x) {
            const COLORREF c = canvas->At(x, y);
            if (depth == 24) {
                // A COLORREF holds red in its lowest byte, while a DIB stores blue first.
                line[3 * x] = static_cast<BYTE>(c >> 16);
                line[3 * x + 1] = static_cast<BYTE>(c >> 8);
                line[3 * x + 2] = static_cast<BYTE>(c);
            } else if (ToMono(c) != 0) {
                // The leftmost pixel is the highest bit: x 10 is bit 0x20 of byte 1.
                line[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
            }
        }
    }
    return static_cast<int>(last > start ? last - start : 0);
}

} // extern "C"
