#pragma once
// The exports of QELTAWPS: the render buffer's recording calls and the render primitive
// list store. Physical pens and brushes are sized by RBRealizeObject.
#include "inc/cpp_bitmap.h"
#include "render/rpl_format.h"

struct BITMAPINFO;
struct DeviceContext;
struct RBDEVICE;
struct RenderPrimitiveList;
struct TEXTXFORM;

extern "C" {
// A null handle returns the size of RBDEVICE.
LONG RBOpenPage(RBDEVICE* handle, PAGESTUFFtag* page, DWORD mode, void* data, DeviceContext* dc);
LONG RBClosePage(RBDEVICE* handle, DeviceContext* dc);
// 1 done, 0 failed, 0xFFFF refused.
WORD RBOutput(RBDEVICE* handle, void* target, WORD style, WORD count, const KVPOINT* points, void* pen, void* brush,
              const DRAWMODE* drawMode, const KVRECT* clip, const _tagKVPENSTYLE* penStyle, const void* counts,
              void* osDC);
// 1 done or outside the page, 0x80000000 failed.
DWORD RBPixel(RBDEVICE* handle, void* target, SHORT x, SHORT y, DWORD colour, const DRAWMODE* drawMode, WORD width,
              WORD height);
// 1 done, 0 failed or refused.
INT RBBitBlt(RBDEVICE* handle, void* target, SHORT destX, SHORT destY, BITMAP_DESC* source, WORD srcX, WORD srcY,
             WORD width, WORD height, DWORD rop, void* brush, const DRAWMODE* drawMode, WORD scale);
// Source rows drawn; 0 when nothing was recorded.
WORD RBStretchDIBits(RBDEVICE* handle, DeviceContext* dc, INT setOrGet, SHORT destX, SHORT destY, WORD destWidth,
                     WORD destHeight, WORD srcX, WORD srcY, WORD srcWidth, WORD srcHeight, const void* bits,
                     const BITMAPINFO* info, INT* conversion, DWORD rop, void* brush, const DRAWMODE* drawMode,
                     const KVRECT* clip, INT unused1, void* unused2, INT substituteBlack);
// Size of the physical object (pens, brushes, fonts); 0 refused. A negative style deletes.
DWORD RBRealizeObject(RBDEVICE* handle, void* target, SHORT style, void* logicalObject, void* physicalObject,
                      const TEXTXFORM* xform);
// Text drawn by the operating system from a text packet: 1 done (or nothing to draw), 0 when
// the page's text surface cannot be made, -1610 without a render buffer, -16 for a packet
// whose contents lie outside its stated size.
int32_t RBNTTextOut(RBDEVICE* handle, DeviceContext* dc, void* reserved, const BYTE* packet, Res_2d resolution,
                    const WCHAR* printer, const KVRECT* clip);
// Frees the page's text surface.
void RBNTTextClosePage(RBDEVICE* handle, DeviceContext* dc);
// A string of a realized bitmap font (RBFONTINFO): the text extent (width low, height high),
// or 0x80000000 on failure. A negative count only measures. Options: 2 fill the opaque
// rectangle with the background colour, 4 clip to it.
DWORD RBExtTextOut(RBDEVICE* handle, DeviceContext* dc, SHORT x, SHORT y, const KVRECT* clip, const BYTE* text,
                   SHORT count, const void* font, const DRAWMODE* drawMode, const TEXTXFORM* xform, const SHORT* widths,
                   const KVRECT* opaque, WORD options, void* osDC, Res_2d fontRes, DWORD reserved);
}
