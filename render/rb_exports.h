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
}
