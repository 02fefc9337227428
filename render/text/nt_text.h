#pragma once
// Text that the operating system draws: a page's one-bit surface on which each text packet's
// glyphs are drawn and from which the inked rectangle is recorded into the page.
#include "platform/win/dib.h"
#include "platform/win/types.h"
#include "render/rpl_format.h"

namespace qx::render {

class RenderBuffer;

// The surface's bitmap information: header and two colours, black (0) and white (1).
struct NTTextBitmapInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
};
static_assert(sizeof(NTTextBitmapInfo) == 48);

// One per page render buffer, in a zero-filled movable global block. Rows are bottom-up;
// blank pixels are 1 (white).
struct NTTextSurface {
    HDC memoryDc;
    HBITMAP section;
    BYTE* bits;
    HGLOBAL infoBlock; // an NTTextBitmapInfo
    DWORD rowBytes;
    HGDIOBJ previousBitmap;
    LONG width;
    LONG height;
    DWORD lastSequence; // the packet value kept from the last packet
    Res_2d packetRes;
    Res_2d pageRes;
};

// Makes the buffer's surface for the page's extents, turned when `rotated`: 1 made, 0 when no
// device context or section could be had, -1 when the surface's own block could not.
int RBMakeTextSurface(RenderBuffer& buffer, const WCHAR* printer, bool rotated, Res_2d packetRes);
// Frees the buffer's surface, if it has one.
void RBFreeTextSurface(RenderBuffer& buffer);

} // namespace qx::render
