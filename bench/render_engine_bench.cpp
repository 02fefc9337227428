// The render engine's hot paths: ROP3 span kernels, a full A4 page at 600 dpi per band
// format, and a 2000 × 1500 photograph scaled into the band formats. Bytes processed are the
// band bytes written, so the rates compare across formats.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "render/engine/image/image.h"
#include "render/engine/play/interpreter.h"
#include "render/engine/raster/rop3.h"
#include "render/engine/test/test_page.h"

using namespace qx::render;

namespace {

// The three buffers outlive the iterations, so each call works on the destination the last one
// left. With 0x5A (destination XOR pattern) it alternates between 0x3C and 0x3C ^ 0x96 = 0xAA.
void BM_Rop3Span(benchmark::State& state) {
  const auto code = static_cast<uint8_t>(state.range(0));
  std::vector<uint8_t> dest(65535, 0x3C), source(65535, 0xA5), pattern(8, 0x96);
  for (auto _ : state) {
    Rop3SpanOps[code](dest.data(), source.data(), pattern.data(), 65535, 8, 8);
    benchmark::DoNotOptimize(dest.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 65535);
}
// As ROP3 codes, 0xF0 copies the pattern and ignores the source; 0xB8 keeps the destination where
// a source bit is 1 and takes the pattern where it is 0.
BENCHMARK(BM_Rop3Span)->Arg(0xF0)->Arg(0x5A)->Arg(0xB8);

constexpr int kA4Width = 4960, kA4Rows = 7016, kBand = 64;

// One band's ops of an A4 page: filled boxes in a grid, hatched panels, a fan of lines and a
// line of glyph runs, all recorded with page coordinates.
std::vector<uint8_t> A4Band(int top) {
  test::BandOps ops;
  ops.Colours(1, 0x000000, 0xFFFFFF).Rop(0xF0);
  // Starting at the multiple of 200 at or above `top` keeps boxes that began in an earlier band:
  // for top = 64, y starts at 0 and that box covers rows 0 to 149.
  for (int y = (top / 200) * 200; y < top + kBand; y += 200) {
    for (int x = 100; x + 150 < kA4Width; x += 300) {
      // The id depends on x and y alone, so a box cut by a band edge has the same one in both
      // bands. A step in x adds 300 * 0x1F3 = 149,700, more than any y, so no two boxes share an
      // id.
      ops.Select(kPlainColourId + static_cast<uint32_t>(x * 0x1F3 + y)).MoveTo(static_cast<int16_t>(x), static_cast<int16_t>(y)).Rect(150, 150);
    }
  }
  ops.Select(2).MoveTo(0, static_cast<int16_t>(top)).Rect(kA4Width, kBand);
  // Every band records all ten lines from the page's first row to its last, leaving playback to
  // keep only the part inside the band.
  for (int i = 0; i < 10; ++i) ops.MoveTo(static_cast<int16_t>(i * 480), 0).LineTo(static_cast<int16_t>(kA4Width - i * 480), kA4Rows - 1);
  // The 200 after the opcode matches the number of three-byte entries the loop appends; change
  // both together.
  ops.Select(1).MoveTo(40, static_cast<int16_t>(top + 10)).Op(100).Byte(200);
  for (int i = 0; i < 200; ++i) ops.Byte(0).Byte(24).Byte(static_cast<uint8_t>(i % 3));
  return ops.Record(1000, static_cast<uint16_t>(top), static_cast<uint16_t>(top + kBand - 1));
}

void BM_A4Page(benchmark::State& state) {
  const auto mode = static_cast<uint32_t>(state.range(0));
  RenderPrimitiveList list;
  // Ids 1 and 2 selected in A4Band are not defined there, so the bands must be played against this
  // list.
  test::RecordEveryOpPage(list, test::kTestPageRows);  // its brushes and glyph set
  std::vector<std::vector<uint8_t>> bands;
  for (int top = 0; top < kA4Rows; top += kBand) bands.push_back(A4Band(top));
  test::BandBitmap bitmap(mode, kA4Width, kBand);
  for (auto _ : state) {
    PAGESTUFFtag page = test::PageOf(kA4Width, kA4Rows, kBand);
    REOpenPage(&list, nullptr, mode, nullptr, nullptr, &page, 0);
    for (size_t b = 0; b < bands.size(); ++b) {
      const auto top = static_cast<SHORT>(b * kBand);
      const KVRECT rows{0, top, kA4Width, static_cast<SHORT>(std::min(kA4Rows, top + kBand))};
      // One bitmap serves all bands, so it is wiped before each; the wipe is inside the measured
      // time.
      std::fill(bitmap.bits.begin(), bitmap.bits.end(), 0xFF);
      REPlayBand(list.engine, &bitmap.desc, rows, bands[b].data());
    }
    REClosePage(&list.engine);
  }
  // 7016 rows make 110 bands, each counted as a full bitmap, though the last plays only 40 rows.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bitmap.bits.size()) *
                          static_cast<int64_t>(bands.size()));
}
BENCHMARK(BM_A4Page)->Arg(kModeMono0)->Arg(kModeMono1)->Arg(kModePlanar)->Arg(kModeIndex8)->Arg(kModeRgb24)
    ->Unit(benchmark::kMillisecond);

// A 2000 × 1500 24-bit photograph drawn at 2480 × 1860 (enlarged) in bands of 64 rows.
void BM_Photo(benchmark::State& state) {
  const auto mode = static_cast<uint32_t>(state.range(0));
  constexpr int kW = 2000, kH = 1500, kDw = 2480, kDh = 1860;
  std::vector<uint8_t> pixels(static_cast<size_t>(kW) * 3 * kH);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 / 3);
  test::BandBitmap bitmap(mode, kDw, kBand);
  RenderEngine* engine = nullptr;
  PAGESTUFFtag page = test::PageOf(kDw, kDh, kBand);
  // Opened once without a list, the engine comes back through the pointer, and opening stays out
  // of the measured time.
  REOpenPage(nullptr, &engine, mode, nullptr, nullptr, &page, 0);
  for (auto _ : state) {
    for (int top = 0; top < kDh; top += kBand) {
      const int bottom = std::min(kDh, top + kBand);
      engine->target = &bitmap.desc;
      engine->bandTop = static_cast<int16_t>(top);
      engine->bandBottom = static_cast<int16_t>(bottom);
      engine->bandRight = kDw;
      ResetBandState(engine);
      engine->backgroundMode = 2;
      ImageView& image = engine->image;
      image.source = image.bits = Rect16{0, 0, kW, kH};
      // Source and destination stay whole in every band and only `visible` moves, so the scale is
      // 1.24 both ways throughout and the bands join up.
      image.destination = Rect16{0, 0, kDw, kDh};
      image.visible = Rect16{0, static_cast<int16_t>(top), kDw, static_cast<int16_t>(bottom)};
      image.view = BitmapView{0, kH, kW, 1, 24, kW * 3, 0, nullptr, pixels.data()};
      engine->hasImage = true;
      engine->x = 0;
      engine->y = static_cast<int16_t>(top);
      REDrawImage(engine);
    }
  }
  REClosePage(&engine);
  // Rounds up to 30 bands; the last draws 4 rows but counts as 64.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bitmap.bits.size()) *
                          ((kDh + kBand - 1) / kBand));
}
BENCHMARK(BM_Photo)->Arg(kModeMono0)->Arg(kModePlanar)->Arg(kModeRgb24)->Unit(benchmark::kMillisecond);

}  // namespace
