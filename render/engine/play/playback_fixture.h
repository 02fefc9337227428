#pragma once
// Pages recorded through the real render buffer into an in-memory list and played back band by
// band through the engine: a page description of any band height and the raster a format
// gives, band after band.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render/buffer/render_buffer.h"
#include "render/engine/render_engine.h"
#include "render/list/rpl_store.h"
#include "render/memory/rb_services.h"
#include "render/rb_exports.h"
#include "render/test/rb_test_support.h"

namespace qx::render::test {

using Raster = std::vector<BYTE>;

// A 600-dpi page of `rows` rows in bands of `bandHeight`; objects are kept after playback, so
// one recording plays in every format. A rotated page is drawn `width` wide and `rows` high by
// the application and printed turned: its bands run along the application's x.
inline PAGESTUFFtag PlaybackPage(SHORT width, WORD rows, WORD bandHeight, BYTE flags = 0, bool rotated = false) {
  PAGESTUFFtag page{};
  if (rotated) {
    page = PlaybackPage(static_cast<SHORT>(rows), static_cast<WORD>(width), bandHeight, flags);
    page.sWidth = width;
    page.wRows = rows;
    page.bRotated = 1;
    return page;
  }
  page.xRes = page.yRes = page.xGdiRes = page.yGdiRes = 600;
  page.sPercent = 100;
  page.wBands = static_cast<WORD>((rows + bandHeight - 1) / bandHeight);
  page.wBandHeight = bandHeight;
  page.wLastBandHeight = static_cast<WORD>(rows - (page.wBands - 1) * bandHeight);
  page.wRows = rows;
  page.sWidth = width;
  page.bList = 1;
  page.bListFlags = static_cast<BYTE>(flags | kRPLFlagKeepObjects);
  return page;
}

// The page's rows in `mode`, in the printer's orientation, each band's planes after one another,
// the bands in order; every band starts white (all bits set).
inline Raster PlayPage(RenderPrimitiveList& list, DeviceContext* dc, PAGESTUFFtag& page, uint32_t mode) {
  EXPECT_EQ(REOpenPage(&list, nullptr, mode, nullptr, dc, &page, 0), 0);
  const int planes = PlanesOf(mode), bits = IsOneBitMode(mode) ? 1 : 8;
  // A rotated page's rows run along the application's x: its width field counts them.
  const SHORT width = page.bRotated != 0 ? static_cast<SHORT>(page.wRows) : page.sWidth;
  BITMAP_DESC band{};
  band.bmWidth = width;
  band.bmHeight = page.wBandHeight;
  band.bmWidthBytes = static_cast<WORD>((width * bits + 31) / 32 * 4);
  band.bmPlanes = static_cast<BYTE>(planes);
  band.bmBitsPixel = static_cast<BYTE>(bits);
  Raster rows(static_cast<size_t>(band.bmWidthBytes) * planes * page.wBandHeight), raster;
  band.bmBits = rows.data();
  for (WORD b = 1; b <= page.wBands; ++b) {
    std::fill(rows.begin(), rows.end(), 0xFF);
    const int32_t status = RLRenderRPL(&list, b, &band, 0, 0xFFFF);
    EXPECT_TRUE(status == 0 || status == 1) << "band " << b << " status " << status;
    const WORD height = b == page.wBands ? page.wLastBandHeight : page.wBandHeight;
    raster.insert(raster.end(), rows.begin(), rows.begin() + static_cast<ptrdiff_t>(band.bmWidthBytes) * planes * height);
  }
  REClosePage(RLEngineHolder(&list));
  return raster;
}

// Records `draw` on a page in list mode and plays it in each of `modes`.
template <class Draw>
std::vector<Raster> RecordAndPlay(DWORD ceiling, PAGESTUFFtag page, const std::vector<uint32_t>& modes, Draw draw) {
  RenderJob job(ceiling, false);
  RenderPrimitiveList list{};
  RLOpenPage(&list, &page, 0, nullptr, &job.dc);
  job.page.lists[0] = &list;
  RBDEVICE handle{};
  RBOpenPage(&handle, &page, 0, nullptr, &job.dc);
  draw(handle, &job.dc);
  EXPECT_EQ(RBClosePage(&handle, &job.dc), 0);
  std::vector<Raster> rasters;
  for (const uint32_t mode : modes) rasters.push_back(PlayPage(list, &job.dc, page, mode));
  RLClosePage(&list, &job.dc);
  return rasters;
}

}  // namespace qx::render::test
