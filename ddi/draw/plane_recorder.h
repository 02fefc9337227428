#pragma once
// The render buffer's recording calls as the marking code makes them, one render plane at a
// time: lines and fills, images and engine objects. QELTAWPS in a job; a test may put a
// recording stand-in in place.
#include "inc/device_context.h"
#include "platform/win/dib.h"
#include "render/rpl_format.h"

namespace ddi::draw {

class PlaneRecorder {
public:
    virtual ~PlaneRecorder() = default;
    // 1 done, 0 failed, 0xFFFF refused.
    virtual WORD Output(void* device, DeviceContext* dc, WORD style, WORD count, const KVPOINT* points, void* pen,
                        void* brush, const DRAWMODE* drawMode, const KVRECT* clip, const _tagKVPENSTYLE* penStyle,
                        const void* counts, void* extra) = 0;
    // Source rows drawn; 0 when nothing was recorded.
    virtual WORD StretchDIBits(void* device, DeviceContext* dc, INT get, SHORT destX, SHORT destY, WORD destWidth,
                               WORD destHeight, WORD srcX, WORD srcY, WORD srcWidth, WORD srcHeight,
                               const void* bits, const BITMAPINFO* info, INT* translate, DWORD rop3, void* brush,
                               const DRAWMODE* drawMode, const KVRECT* clip, void* extra, INT substituteBlack) = 0;
    // Size of the engine object (a null physical record asks for it); a negative style
    // deletes it.
    virtual DWORD RealizeObject(void* device, DeviceContext* dc, SHORT style, void* logical, void* physical) = 0;
    // Device text drawn by the operating system into the plane: 1 done, 0 or negative failed.
    virtual int32_t NTTextOut(void* device, DeviceContext* dc, const BYTE* packet, Res_2d resolution,
                              const WCHAR* printer, const KVRECT* clip) = 0;
};

PlaneRecorder& CurrentPlaneRecorder();
// A test's recorder; null restores QELTAWPS.
void SetPlaneRecorder(PlaneRecorder* recorder);

} // namespace ddi::draw
