// QELTAR24's exports: the capabilities table and the entries it lists. Each export checks
// its pointers and turns any exception into its failure status.
#include "inc/rp_interface.h"
#include "render24/bitblt.h"
#include "render24/brush.h"
#include "render24/draw.h"

namespace {

constexpr int32_t kBltCannotStart = 1;
constexpr int32_t kStretchNotDone = 1;

// The entries are called through C function pointers, so an exception must not travel out of them.
// Work that may throw belongs inside the body, since the noexcept here would end the process for
// anything that escaped.
template <class Body>
int32_t Guarded(int32_t failure, Body body) noexcept
{
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// Only the low byte counts as the code: 0x1F0 is taken as 0xF0.
uint8_t Rop3(DWORD argument)
{
    return static_cast<uint8_t>(argument);
}

// Keeps the low half and its sign, so 0xFFFF becomes -1 and 0x00010005 becomes 5.
int16_t Low16(int32_t argument)
{
    return static_cast<int16_t>(argument);
}

} // namespace

extern "C" {

// The initialiser is positional, so the entries must stay in the order of the structure's fields.
// A null table is handed back as null.
RPCapabilities* RPGetCapabilities(RPCapabilities* table)
{
    if (table != nullptr)
        *table = RPCapabilities{0, RPRealizeBrush, RPPixel, RPDrawLine, RPFillScanRows, RPBitBlt, RPStretchDIBits};
    return table;
}

// The null pointers choose the job: no out and no brush asks for the size, no out with a brush
// releases that realized brush, and both present realizes. The brush argument is therefore an
// RPBrush when releasing but an RPLogBrush when realizing.
int32_t RPRealizeBrush(DeviceContext* dc, void* brush, RPBrush* out, DWORD origin, DWORD xScale, DWORD yScale,
                       DWORD /*textColour*/, DWORD bkColour)
{
    return Guarded(0, [&] {
        if (out == nullptr) {
            if (brush == nullptr)
                return kRPBrushSize;
            if (dc != nullptr)
                qx::render24::ReleaseBrush(dc, static_cast<RPBrush*>(brush));
            return 0;
        }
        if (brush == nullptr || dc == nullptr)
            return 0;
        return qx::render24::RealizeBrush(dc, static_cast<const RPLogBrush*>(brush), out, origin, xScale & 0xFF,
                                          yScale & 0xFF, bkColour);
    });
}

int32_t RPPixel(DeviceContext* dc, const BITMAP_DESC* /*band*/, int32_t x, int32_t y, DWORD colour, DWORD rop3)
{
    return Guarded(qx::render24::kNoBand,
                   [&] { return qx::render24::DrawPixel(dc, Low16(x), Low16(y), colour, Rop3(rop3)); });
}

int32_t RPDrawLine(DeviceContext* dc, const BITMAP_DESC* /*band*/, const RPLineSegment* segment, DWORD /*unused1*/,
                   DWORD /*unused2*/, DWORD rop3, DWORD colour)
{
    return Guarded(0, [&] {
        if (segment != nullptr)
            qx::render24::DrawLine(dc, *segment, colour, Rop3(rop3));
        return 0;
    });
}

// The count is cut to its low 16 bits, unsigned, so 65536 means no spans.
int32_t RPFillScanRows(DeviceContext* dc, const BITMAP_DESC* /*band*/, int32_t count, const RPSpan* spans,
                       const RPBrush* brush, DWORD /*unused1*/, DWORD /*unused2*/, DWORD rop3)
{
    return Guarded(0, [&] {
        if (spans != nullptr)
            qx::render24::FillSpans(dc, spans, static_cast<uint16_t>(count), brush, Rop3(rop3));
        return 0;
    });
}

int32_t RPBitBlt(DeviceContext* dc, const BITMAP_DESC* /*band*/, int32_t x, int32_t y, int32_t width,
                 int32_t height, const BITMAP_DESC* source, DWORD rop3, const RPBrush* brush,
                 const RPColours* colours, DWORD colourCount, const BYTE* colourTable, int32_t firstBit)
{
    return Guarded(kBltCannotStart, [&] {
        // The colours are read below even for codes that use neither of them, so they are required
        // for every call.
        if (colours == nullptr)
            return kBltCannotStart;
        qx::render24::BltRequest request;
        request.x = Low16(x);
        request.y = Low16(y);
        request.width = Low16(width);
        request.height = Low16(height);
        request.source = source;
        request.code = Rop3(rop3);
        // With 0xCC the brush is dropped here, so its contents cannot affect a plain copy.
        request.brush = request.code == 0xCC ? nullptr : brush;
        request.foreground = colours->dwForeground;
        request.background = colours->dwBackground;
        request.colourTable = colourTable;
        request.colourCount = colourCount;
        request.firstBit = static_cast<uint16_t>(firstBit);
        return qx::render24::BitBlt(dc, request);
    });
}

int32_t RPStretchDIBits()
{
    return kStretchNotDone;
}

// Does nothing when called, but the export test looks it up by name.
void MODULE()
{
}

} // extern "C"
