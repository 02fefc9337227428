// Band records from outside bytes, played into every band format: the first byte chooses the
// band's rows within the page, the rest are the op bytes of the band's record, with the
// every-op page's objects (brushes, bitmaps, images, glyph sets) in the list to select.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/engine/test/test_page.h"

using namespace qx::render;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 60000) return 0;
  static const uint32_t kModes[] = {kModeMono0, kModeMono1, kModePlanar, kModeIndex8, kModeRgb24};
  const int top = data[0] % 80;
  const bool clip = data[0] & 0x80;
  test::BandOps ops;
  for (size_t i = 1; i < size; ++i) ops.Byte(data[i]);
  static RenderPrimitiveList list = [] {
    RenderPrimitiveList objects;
    test::RecordEveryOpPage(objects, 20);
    return objects;
  }();
  const std::vector<uint8_t> record =
      ops.Record(1000, static_cast<uint16_t>(top), static_cast<uint16_t>(top + 19), false);
  for (const uint32_t mode : kModes) {
    PAGESTUFFtag page = test::PageOf(test::kTestPageWidth, test::kTestPageRows, 20);
    if (REOpenPage(&list, nullptr, mode, nullptr, nullptr, &page, 0) != 0) return 0;
    test::BandBitmap band(mode, test::kTestPageWidth, 20);
    const KVRECT rows{0, static_cast<SHORT>(top + (clip ? 3 : 0)), test::kTestPageWidth, static_cast<SHORT>(top + 20)};
    REPlayBand(list.engine, &band.desc, rows, record.data());
    REClosePage(&list.engine);
  }
  return 0;
}
