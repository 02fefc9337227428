// The engine behind the real list store: one page drawn through the render buffer in memory,
// swapped out under a small record ceiling, and spooled with more objects than one index
// block holds then replayed from the spool file, gives the same raster in every band format.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/c32/csfile.h"
#include "common/csmemcollection.h"
#include "inc/spool_file.h"
#include "render/buffer/render_buffer.h"
#include "render/engine/render_engine.h"
#include "render/list/rpl_store.h"
#include "render/memory/rb_services.h"
#include "render/rb_exports.h"
#include "render/test/rb_test_support.h"

namespace qx::render {
namespace {

// The page is 6 * 50 = 300 rows high. Draw lays out its coordinates for this size, so a change
// here alters which bands an object reaches.
constexpr WORD kBands = 6, kBandHeight = 50;
constexpr SHORT kWidth = 640;
// Must stay large enough for the spooled job to number more than kRPLIndexEntries objects, which
// SpooledAndReplayed checks.
constexpr int kBrushes = 7000;

constexpr uint32_t kModes[] = {kModeMono0, kModePlanar, kModeIndex8, kModeRgb24};
using Rasters = std::vector<std::vector<BYTE>>;

// Objects are kept after playback, so one recording plays in every format.
PAGESTUFFtag Page(BYTE flags) {
  PAGESTUFFtag page{};
  page.xRes = page.yRes = page.xGdiRes = page.yGdiRes = 600;
  page.sPercent = 100;
  page.wBands = kBands;
  page.wBandHeight = page.wLastBandHeight = kBandHeight;
  page.wRows = kBands * kBandHeight;
  page.sWidth = kWidth;
  page.bList = 1;
  page.bListFlags = static_cast<BYTE>(flags | kRPLFlagKeepObjects);
  return page;
}

// Owns the device context and the memory, swap file and spool file behind it. The context points
// at the page member, so a Job must stay where it was built and outlive any list opened on it.
struct Job {
  explicit Job(DWORD ceiling, bool spool) {
    dc.wValid = 1;
    dc.wSize = kDeviceContextSize;
    dc.pMemA = new CSMemCollection();
    dc.pMemB = new CSMemCollection(ceiling);
    dc.pCurrentPage = &page;
    dc.dwSpoolMode = spool ? 1 : 0;
    RBCreateSwapFile(&dc);
    if (spool) SFCreateFrontEndSpoolFile(&dc, &spoolFile, 0);
    dc.pSpoolFile = spoolFile;
  }
  // The files go first, while the context still has both memory collections.
  ~Job() {
    RBDeleteSwapFile(&dc);
    if (spoolFile != nullptr) {
      SFDeleteSpoolFile(spoolFile);
      SFCloseSpoolFile(spoolFile);
    }
    delete dc.pMemA;
    delete dc.pMemB;
  }
  DeviceContext dc{};
  test::FakePage page;
  SpoolFile* spoolFile = nullptr;
};

// Hatched boxes, each with a brush of its own, a pen polyline and 1-bit blits.
void Draw(RBDEVICE& handle, DeviceContext* dc) {
  // Sized once, so the brush addresses handed to RBOutput stay put until the last loop passes over
  // them with kind -2, after all drawing.
  std::vector<RBPhysBrush> brushes(kBrushes);
  DRAWMODE mode{};
  mode.Rop2 = 13;
  mode.bkMode = 2;
  mode.bkColor = 0xFFFFFF;
  for (int i = 0; i < kBrushes; ++i) {
    RPLLogBrush logical{kBrushHatched, static_cast<DWORD>(i * 0x010305), static_cast<WORD>(i % 6), {}};
    RBRealizeObject(&handle, dc, 2, &logical, &brushes[i], nullptr);
    // The x steps repeat after 620 boxes and the y steps after 290, so a position recurs only
    // after 17980, beyond the 7000 drawn. The lowest boxes reach row 289 + 14 = 303 and run off
    // the page.
    const auto x = static_cast<SHORT>((i * 13) % 620);
    const auto y = static_cast<SHORT>((i * 7) % 290);
    const KVPOINT corners[2] = {{x, y}, {static_cast<SHORT>(x + 9), static_cast<SHORT>(y + 14)}};
    RBOutput(&handle, dc, 6, 2, corners, nullptr, &brushes[i], &mode, nullptr, nullptr, nullptr, nullptr);
  }
  std::vector<BYTE> bits(4 * 60, 0x5A);
  BITMAP_DESC source{0, 32, 60, 4, 1, 1, bits.data(), 4 * 60, dc};
  // A blit is 60 rows high and a band 50, so each one crosses a band boundary. The last starts at
  // (550, 231) and ends inside the page.
  for (int i = 0; i < 12; ++i) {
    RBBitBlt(&handle, dc, static_cast<SHORT>(i * 50), static_cast<SHORT>(i * 21), &source, 0, 0, 32, 60, 0x00CC0020,
             nullptr, &mode, 1);
  }
  RBPhysPen pen{};
  RBLogPen logicalPen{0, {}, 0x000000};
  RBRealizeObject(&handle, dc, 1, &logicalPen, &pen, nullptr);
  // Runs from row 3 in the first band to row 290 in the last, so the polyline has to be continued
  // across all six.
  const KVPOINT line[3] = {{5, 3}, {630, 290}, {100, 200}};
  RBOutput(&handle, dc, 18, 3, line, &pen, nullptr, &mode, nullptr, nullptr, nullptr, nullptr);
  for (auto& brush : brushes) RBRealizeObject(&handle, dc, -2, nullptr, &brush, nullptr);
}

// Renders the bands in page order through one reused buffer and joins them into a single raster.
// The checks are EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
std::vector<BYTE> Play(RenderPrimitiveList& list, DeviceContext* dc, PAGESTUFFtag& page, uint32_t mode) {
  EXPECT_EQ(REOpenPage(&list, nullptr, mode, nullptr, dc, &page, 0), 0);
  const int planes = PlanesOf(mode), bits = IsOneBitMode(mode) ? 1 : 8;
  BITMAP_DESC band{};
  band.bmWidth = kWidth;
  band.bmHeight = kBandHeight;
  // Bytes per row of one plane, rounded up to 32 bits: 640 pixels take 80 bytes at 1 bit and 640
  // at 8 bits.
  band.bmWidthBytes = static_cast<WORD>((kWidth * bits + 31) / 32 * 4);
  band.bmPlanes = static_cast<BYTE>(planes);
  band.bmBitsPixel = static_cast<BYTE>(bits);
  std::vector<BYTE> rows(static_cast<size_t>(band.bmWidthBytes) * planes * kBandHeight), raster;
  band.bmBits = rows.data();
  for (WORD b = 1; b <= kBands; ++b) {
    // Clears what the previous band left behind. The ink check in the test also relies on 0xFF
    // meaning untouched.
    std::fill(rows.begin(), rows.end(), 0xFF);
    const int32_t status = RLRenderRPL(&list, b, &band, 0, 0xFFFF);
    EXPECT_TRUE(status == 0 || status == 1) << "band " << b << " status " << status;
    raster.insert(raster.end(), rows.begin(), rows.end());
  }
  REClosePage(RLEngineHolder(&list));
  return raster;
}

Rasters PlayEveryFormat(RenderPrimitiveList& list, DeviceContext* dc, PAGESTUFFtag& page) {
  Rasters rasters;
  for (const uint32_t mode : kModes) rasters.push_back(Play(list, dc, page, mode));
  return rasters;
}

Rasters InMemory(DWORD ceiling) {
  Job job(ceiling, false);
  PAGESTUFFtag page = Page(0);
  RenderPrimitiveList list{};
  RLOpenPage(&list, &page, 0, nullptr, &job.dc);
  // The list is opened and entered in the page before RBOpenPage, so it is in place when recording
  // starts.
  job.page.lists[0] = &list;
  RBDEVICE handle{};
  RBOpenPage(&handle, &page, 0, nullptr, &job.dc);
  Draw(handle, &job.dc);
  EXPECT_EQ(RBClosePage(&handle, &job.dc), 0);
  Rasters rasters = PlayEveryFormat(list, &job.dc, page);
  RLClosePage(&list, &job.dc);
  return rasters;
}

Rasters SpooledAndReplayed() {
  Job job(1000000, true);
  PAGESTUFFtag page = Page(kRPLFlagSpool);
  RBDEVICE handle{};
  RBOpenPage(&handle, &page, 0, nullptr, &job.dc);
  Draw(handle, &job.dc);
  EXPECT_EQ(RBClosePage(&handle, &job.dc), 0);
  // Replay: the spool file serves as the list's swap file.
  RBDeleteSwapFile(&job.dc);
  job.dc.pSwapFile = new CSFile(*SFGetCSFile(job.spoolFile));
  // Page() leaves the trailer size and position zero; they are filled in while the job is
  // recorded, so they can be read only after RBClosePage.
  std::vector<BYTE> trailer(page.wTrailerSize);
  job.dc.pSwapFile->SetPointer(static_cast<LONG>(page.dwTrailerPosition), 0);
  EXPECT_EQ(job.dc.pSwapFile->ReadTheFile(trailer.data(), static_cast<DWORD>(trailer.size())), trailer.size());
  RPLSpoolTrailer header;
  std::memcpy(&header, trailer.data(), sizeof header);
  EXPECT_GT(header.dwIds, kRPLIndexEntries) << "more objects than one index block";
  PAGESTUFFtag replayPage = Page(0);
  RenderPrimitiveList list{};
  EXPECT_EQ(RLOpenPage(&list, &replayPage, 0, nullptr, &job.dc), 0);
  EXPECT_EQ(RLSpoolBlock(&list, trailer.data(), static_cast<WORD>(trailer.size()), 0, 0), 0);
  Rasters rasters = PlayEveryFormat(list, &job.dc, replayPage);
  RLClosePage(&list, &job.dc);
  // Released after the list is closed, then nulled so that the Job destructor does not meet a
  // dangling swap file.
  delete job.dc.pSwapFile;
  job.dc.pSwapFile = nullptr;
  return rasters;
}

TEST(Playback, DirectSpooledAndSwappedPagesGiveTheSameRaster) {
  const Rasters direct = InMemory(1000000);
  const Rasters swapped = InMemory(150000);
  const Rasters spooled = SpooledAndReplayed();
  for (size_t m = 0; m < std::size(kModes); ++m) {
    ASSERT_FALSE(direct[m].empty());
    // Three blank pages would compare equal, so at least one byte must differ from the 0xFF fill.
    EXPECT_NE(std::count(direct[m].begin(), direct[m].end(), 0xFF), static_cast<long>(direct[m].size())) << "ink";
    EXPECT_EQ(swapped[m], direct[m]) << "swapped, mode " << kModes[m];
    EXPECT_EQ(spooled[m], direct[m]) << "spooled, mode " << kModes[m];
  }
}

}  // namespace
}  // namespace qx::render
