// Bitmap descriptions, brushes, line segments and span lists as the render engine passes them
// to QELTAR24, built from fuzz bytes: whatever the geometry, the renderer touches only the
// band and the bytes each description covers (the sanitizers check), and never fails to
// return.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render24/bitblt.h"
#include "render24/brush.h"
#include "render24/draw.h"
#include "render24/render24_fixture.h"

namespace {

using qx::render24::fixture::TestBand;

// Hands out the fuzz bytes in sequence. An exhausted input yields zeros rather than ending the
// run, so even an empty input goes through every drawing call below.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // The cast makes values from 0x8000 up negative, so the remainders taken from it below can be
    // negative too.
    int16_t Word() { return static_cast<int16_t>(Byte() | Byte() << 8); }
    // Does not advance the position: the bytes returned as bitmap fill are read again as the
    // geometry and parameters that follow.
    const uint8_t* Rest(size_t& size) const
    {
        size = size_ - at_;
        return data_ + at_;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// A bitmap of fuzzed geometry whose bits hold exactly what its description covers.
struct FuzzBitmap {
    BITMAP_DESC desc{};
    std::vector<uint8_t> bits;

    FuzzBitmap(Reader& in, const uint8_t* fill, size_t fillSize)
    {
        static const uint8_t kFormats[][2] = {{1, 1}, {1, 4}, {1, 8}, {3, 8}, {3, 1}, {1, 24}, {2, 8}};
        const uint8_t* format = kFormats[in.Byte() % 7];
        desc.bmPlanes = format[0];
        desc.bmBitsPixel = format[1];
        desc.bmWidth = in.Byte() % 70;
        desc.bmHeight = in.Byte() % 20;
        // Drawn independently of the width and depth, so a row's stride may be shorter than its
        // pixels need, or zero.
        desc.bmWidthBytes = in.Byte() % 80;
        // For example, format {3, 8} with stride 79 and height 19 gives 79 * 3 * 19 = 4503 bytes,
        // and a plane size of 1501.
        bits.resize(size_t{desc.bmWidthBytes} * desc.bmPlanes * desc.bmHeight);
        // The fill repeats when it is shorter than the bitmap; with no bytes left, the index
        // serves instead and the modulo by zero is avoided.
        for (size_t i = 0; i < bits.size(); ++i)
            bits[i] = fillSize > 0 ? fill[i % fillSize] : static_cast<uint8_t>(i);
        desc.bmBits = bits.empty() ? nullptr : bits.data();
        desc.dwPlaneSize = DWORD{desc.bmWidthBytes} * desc.bmHeight;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    // Adding 1 keeps both dimensions nonzero: 1 to 64 and 1 to 16.
    TestBand band(1 + in.Byte() % 64, 1 + in.Byte() % 16);
    size_t restSize = 0;
    const uint8_t* rest = in.Rest(restSize);
    FuzzBitmap source(in, rest, restSize);
    FuzzBitmap pattern(in, rest, restSize);

    const RPLogBrush logical{static_cast<WORD>(in.Byte() % 4), 0x00123456, static_cast<WORD>(in.Byte() % 8),
                             pattern.desc.bmBits != nullptr ? &pattern.desc : nullptr};
    RPBrush brush{};
    qx::render24::RealizeBrush(band.dc(), &logical, &brush, static_cast<uint16_t>(in.Word()) |
                               static_cast<uint32_t>(static_cast<uint16_t>(in.Word())) << 16,
                               in.Byte() % 6, in.Byte() % 6, 0x00FEDCBA);

    // A byte stops at 255, so the table has at most 255 three-byte entries and index 255 is always
    // past its end.
    std::vector<uint8_t> table(3 * (in.Byte() % 260));
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint8_t>(i * 7);
    qx::render24::BltRequest request;
    // The remainder keeps the sign: x runs from -99 to 99, so rectangles can start outside the
    // band or have negative sizes.
    request.x = in.Word() % 100;
    request.y = in.Word() % 40;
    request.width = in.Word() % 120;
    request.height = in.Word() % 40;
    // A zero byte selects null here and for the brush, so exhausted input draws with neither.
    request.source = in.Byte() % 4 == 0 ? nullptr : &source.desc;
    request.code = in.Byte();
    request.brush = in.Byte() % 3 == 0 ? nullptr : &brush;
    request.foreground = 0x00010203;
    request.background = 0x00F0E0D0;
    request.colourTable = table.empty() ? nullptr : table.data();
    request.colourCount = static_cast<uint32_t>(table.size() / 3);
    request.firstBit = static_cast<uint16_t>(in.Word());
    request.forceProgram = (in.Byte() & 1) != 0;
    qx::render24::BitBlt(band.dc(), request);

    RPLineSegment line{};
    auto* words = reinterpret_cast<int16_t*>(&line);
    for (size_t i = 0; i < sizeof(line) / 2; ++i)
        words[i] = static_cast<int16_t>(in.Word() % 70);
    qx::render24::DrawLine(band.dc(), line, 0x00445566, in.Byte());

    // The first field stays within -39 to 39, while the next two take the full 16-bit range.
    RPSpan spans[4]{};
    for (RPSpan& span : spans)
        span = RPSpan{static_cast<int16_t>(in.Word() % 40), in.Word(), in.Word(), {}};
    qx::render24::FillSpans(band.dc(), spans, 4, request.brush, in.Byte());
    qx::render24::DrawPixel(band.dc(), in.Word(), in.Word(), 0x00778899, in.Byte());

    // Comes last because request.brush, used by both BitBlt and FillSpans, may point at this
    // brush.
    qx::render24::ReleaseBrush(band.dc(), &brush);
    return 0;
}
