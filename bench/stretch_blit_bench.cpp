// Blits in the window system's drawing: a sheet picture shrunk into a thumbnail by StretchBlt
// in each stretch mode, copied whole by BitBlt, and a preview's page image stretched onto the
// window by StretchDIBits, enlarged and shrunk. Their per-pixel loops are the print preview's main cost.
#include "platform/window/wingdi.h"
#include "platform/window/winuser.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kSheetWidth = 850, kSheetHeight = 1100;
constexpr int kThumbWidth = 85, kThumbHeight = 110;

// A memory context holding a bitmap of its own; freed with it.
class MemoryPicture {
public:
    MemoryPicture(int width, int height)
        : dc_(CreateCompatibleDC(nullptr)), bitmap_(CreateCompatibleBitmap(GetDC(nullptr), width, height)),
          old_(SelectObject(dc_, bitmap_))
    {
    }
    ~MemoryPicture()
    {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    MemoryPicture(const MemoryPicture&) = delete;
    MemoryPicture& operator=(const MemoryPicture&) = delete;
    HDC Dc() const { return dc_; }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

// The argument is the target's stretch mode.
void BM_ShrinkSheetIntoThumbnail(benchmark::State& state)
{
    MemoryPicture sheet(kSheetWidth, kSheetHeight);
    MemoryPicture thumb(kThumbWidth, kThumbHeight);
    for (int y = 0; y < kSheetHeight; y += 7)
        for (int x = 0; x < kSheetWidth; ++x)
            SetPixel(sheet.Dc(), x, y, RGB(x % 256, y % 256, 0));
    SetStretchBltMode(thumb.Dc(), static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(StretchBlt(thumb.Dc(), 0, 0, kThumbWidth, kThumbHeight, sheet.Dc(), 0, 0,
                                            kSheetWidth, kSheetHeight, SRCCOPY));
    state.counters["source_pixels"] = double{kSheetWidth} * kSheetHeight;
}
BENCHMARK(BM_ShrinkSheetIntoThumbnail)
    ->ArgName("mode")
    ->Arg(BLACKONWHITE)
    ->Arg(COLORONCOLOR)
    ->Unit(benchmark::kMicrosecond);

// A sheet picture copied whole onto the window, as every repaint of the preview does.
void BM_CopySheetPicture(benchmark::State& state)
{
    MemoryPicture sheet(kSheetWidth, kSheetHeight);
    MemoryPicture window(kSheetWidth, kSheetHeight);
    for (auto _ : state)
        benchmark::DoNotOptimize(BitBlt(window.Dc(), 0, 0, kSheetWidth, kSheetHeight, sheet.Dc(), 0, 0, SRCCOPY));
    state.counters["pixels"] = double{kSheetWidth} * kSheetHeight;
}
BENCHMARK(BM_CopySheetPicture)->Unit(benchmark::kMicrosecond);

// A 445 × 576 24-bit page image drawn into a window area of the argument's percentage of its size.
void BM_StretchPageImage(benchmark::State& state)
{
    constexpr int kImageWidth = 445, kImageHeight = 576;
    const int width = kImageWidth * static_cast<int>(state.range(0)) / 100;
    const int height = kImageHeight * static_cast<int>(state.range(0)) / 100;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kImageWidth;
    info.bmiHeader.biHeight = kImageHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    const size_t stride = (size_t{kImageWidth} * 3 + 3) / 4 * 4;
    std::vector<BYTE> bits(stride * kImageHeight);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = static_cast<BYTE>(i * 7);
    MemoryPicture window(width, height);
    SetStretchBltMode(window.Dc(), COLORONCOLOR);
    for (auto _ : state)
        benchmark::DoNotOptimize(StretchDIBits(window.Dc(), 0, 0, width, height, 0, 0, kImageWidth, kImageHeight,
                                               bits.data(), &info, DIB_RGB_COLORS, SRCCOPY));
    state.counters["target_pixels"] = double(width) * height;
}
BENCHMARK(BM_StretchPageImage)->ArgName("percent")->Arg(200)->Arg(50)->Unit(benchmark::kMicrosecond);

} // namespace
