#pragma once
// The arguments of RBStretchDIBits and its clipping of a stretch.
#include "platform/win/dib.h"
#include "render/rpl_format.h"

struct DeviceContext;
struct RBDEVICE;

namespace qx::render {

struct RBStretchArgs {
    RBDEVICE* handle;
    DeviceContext* dc;
    INT setOrGet;
    SHORT destX, destY;
    WORD destWidth, destHeight;
    WORD srcX, srcY, srcWidth, srcHeight;
    const void* bits;
    const BITMAPINFO* info;
    DWORD rop;
    void* brush;
    const DRAWMODE* drawMode;
    const KVRECT* clip;
    INT substituteBlack;
};

WORD RBStretch(const RBStretchArgs& args);

// Cuts destination and source alike to the clip: -1 when nothing is left, else the sides
// cut (1 left, 2 top, 4 right, 8 bottom).
int RBClipStretch(const KVRECT* clip, KVRECT& dest, KVRECT& source);

} // namespace qx::render
