// In a job the render buffer's exports are bound by name from QELTAWPS, which the module
// links against; a missing export makes its call record nothing.
#include "ddi/draw/plane_recorder.h"

#include <atomic>

#include "platform/module/module.h"

namespace ddi::draw {
namespace {

using OutputFn = WORD(void*, void*, WORD, WORD, const KVPOINT*, void*, void*, const DRAWMODE*, const KVRECT*,
                      const _tagKVPENSTYLE*, const void*, void*);
using StretchFn = WORD(void*, DeviceContext*, INT, SHORT, SHORT, WORD, WORD, WORD, WORD, WORD, WORD, const void*,
                       const BITMAPINFO*, INT*, DWORD, void*, const DRAWMODE*, const KVRECT*, INT, void*, INT);
using RealizeFn = DWORD(void*, void*, SHORT, void*, void*, const void*);
using TextFn = int32_t(void*, DeviceContext*, void*, const BYTE*, Res_2d, const WCHAR*, const KVRECT*);

// Looks an export up on first use and keeps its address. The cache is one per function type, not
// per name, so two exports of the same signature would share the first address found; the four
// types used here differ.
template <class Function>
Function* Bound(const char* name)
{
    static std::atomic<Function*> bound{nullptr};
    Function* function = bound.load();
    if (function == nullptr) {
        HMODULE module = GetModuleHandleW(u"QELTAWPS");
        function = module != nullptr ? reinterpret_cast<Function*>(GetProcAddress(module, name)) : nullptr;
        // A failed lookup stores null, so the next call tries again. Threads racing here at worst
        // repeat the lookup.
        bound.store(function);
    }
    return function;
}

// Passes each call on to its export. Without the export the result is 0, which for the drawing
// calls means failed or nothing recorded.
class Qeltawps final : public PlaneRecorder {
public:
    WORD Output(void* device, DeviceContext* dc, WORD style, WORD count, const KVPOINT* points, void* pen, void* brush,
                const DRAWMODE* drawMode, const KVRECT* clip, const _tagKVPENSTYLE* penStyle, const void* counts,
                void* extra) override
    {
        OutputFn* f = Bound<OutputFn>("RBOutput");
        return f != nullptr ? f(device, dc, style, count, points, pen, brush, drawMode, clip, penStyle, counts, extra)
                            : WORD{0};
    }
    WORD StretchDIBits(void* device, DeviceContext* dc, INT get, SHORT destX, SHORT destY, WORD destWidth,
                       WORD destHeight, WORD srcX, WORD srcY, WORD srcWidth, WORD srcHeight, const void* bits,
                       const BITMAPINFO* info, INT* translate, DWORD rop3, void* brush, const DRAWMODE* drawMode,
                       const KVRECT* clip, void* extra, INT substituteBlack) override
    {
        StretchFn* f = Bound<StretchFn>("RBStretchDIBits");
        // The export takes one INT more than the interface, between clip and extra; it is passed
        // as 0.
        return f != nullptr ? f(device, dc, get, destX, destY, destWidth, destHeight, srcX, srcY, srcWidth, srcHeight,
                                bits, info, translate, rop3, brush, drawMode, clip, 0, extra, substituteBlack)
                            : WORD{0};
    }
    DWORD RealizeObject(void* device, DeviceContext* dc, SHORT style, void* logical, void* physical) override
    {
        RealizeFn* f = Bound<RealizeFn>("RBRealizeObject");
        return f != nullptr ? f(device, dc, style, logical, physical, nullptr) : 0;
    }
    int32_t NTTextOut(void* device, DeviceContext* dc, const BYTE* packet, Res_2d resolution, const WCHAR* printer,
                      const KVRECT* clip) override
    {
        TextFn* f = Bound<TextFn>("RBNTTextOut");
        // The export's third argument has no counterpart in the interface and is passed as null.
        return f != nullptr ? f(device, dc, nullptr, packet, resolution, printer, clip) : 0;
    }
};

Qeltawps qeltawps;
std::atomic<PlaneRecorder*> current{nullptr};

} // namespace

PlaneRecorder& CurrentPlaneRecorder()
{
    // One load into a local, so a reset by another thread between the test and the use cannot turn
    // the pointer null.
    PlaneRecorder* recorder = current.load();
    return recorder != nullptr ? *recorder : qeltawps;
}

// The pointer is borrowed: the recorder must outlive its installation, so a test sets null before
// its recorder goes away.
void SetPlaneRecorder(PlaneRecorder* recorder)
{
    current.store(recorder);
}

} // namespace ddi::draw
