// The engine behind the real list store: one page drawn through the render buffer in memory,
// swapped out under a small record ceiling, and spooled with more objects than one index
// block holds then replayed from the spool file, gives the same raster in every band format.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/c32/csfile.h"
#include "inc/spool_file.h"
#include "platform/win/dib.h"
#include "render/engine/play/playback_fixture.h"

namespace qx::render {
namespace {

// Six bands of 50 rows make a 300-row page, so the last band is as tall as the others.
constexpr WORD kBands = 6, kBandHeight = 50;
constexpr SHORT kWidth = 640;
// Must stay above kRPLIndexEntries, or the spooled replay no longer reaches a second index block.
// SpooledAndReplayed checks this.
constexpr int kBrushes = 7000;

// The order matters: position m in a Rasters holds the page in kModes[m], and the tests pair
// results by that position.
constexpr uint32_t kModes[] = {kModeMono0, kModePlanar, kModeIndex8, kModeRgb24};
using Rasters = std::vector<std::vector<BYTE>>;

using test::RenderJob;
using test::PlayPage;

PAGESTUFFtag Page(BYTE flags) { return test::PlaybackPage(kWidth, kBands * kBandHeight, kBandHeight, flags); }

// Hatched boxes, each with a brush of its own, a pen polyline and 1-bit blits.
void Draw(RBDEVICE& handle, DeviceContext* dc) {
  std::vector<RBPhysBrush> brushes(kBrushes);
  DRAWMODE mode{};
  mode.Rop2 = 13;
  mode.bkMode = 2;
  mode.bkColor = 0xFFFFFF;
  for (int i = 0; i < kBrushes; ++i) {
    // i * 0x010305 differs for each i, so no two logical brushes are equal, while the hatch style
    // cycles through 0 to 5.
    RPLLogBrush logical{kBrushHatched, static_cast<DWORD>(i * 0x010305), static_cast<WORD>(i % 6), {}};
    RBRealizeObject(&handle, dc, 2, &logical, &brushes[i], nullptr);
    const auto x = static_cast<SHORT>((i * 13) % 620);
    // y reaches 289, so the lowest boxes have their bottom corner at 303, past the 300 rows of the
    // page. x stays inside: at most 619 + 9 = 628 of 640.
    const auto y = static_cast<SHORT>((i * 7) % 290);
    const KVPOINT corners[2] = {{x, y}, {static_cast<SHORT>(x + 9), static_cast<SHORT>(y + 14)}};
    RBOutput(&handle, dc, 6, 2, corners, nullptr, &brushes[i], &mode, nullptr, nullptr, nullptr, nullptr);
  }
  std::vector<BYTE> bits(4 * 60, 0x5A);
  BITMAP_DESC source{0, 32, 60, 4, 1, 1, bits.data(), 4 * 60, dc};
  // Each blit is 60 rows tall, more than a 50-row band, so each one crosses a band edge. The last
  // starts at (550, 231) and ends within the page.
  for (int i = 0; i < 12; ++i) {
    RBBitBlt(&handle, dc, static_cast<SHORT>(i * 50), static_cast<SHORT>(i * 21), &source, 0, 0, 32, 60, 0x00CC0020,
             nullptr, &mode, 1);
  }
  RBPhysPen pen{};
  RBLogPen logicalPen{0, {}, 0x000000};
  RBRealizeObject(&handle, dc, 1, &logicalPen, &pen, nullptr);
  // The first segment runs from band 0 down to band 5 and the second climbs back to row 200, so
  // the line is continued over many bands.
  const KVPOINT line[3] = {{5, 3}, {630, 290}, {100, 200}};
  RBOutput(&handle, dc, 18, 3, line, &pen, nullptr, &mode, nullptr, nullptr, nullptr, nullptr);
  for (auto& brush : brushes) RBRealizeObject(&handle, dc, -2, nullptr, &brush, nullptr);
}

// PlayPage opens and closes an engine for each mode while the list stays open. This relies on the
// keep-objects flag that PlaybackPage sets.
Rasters PlayEveryFormat(RenderPrimitiveList& list, DeviceContext* dc, PAGESTUFFtag& page) {
  Rasters rasters;
  for (const uint32_t mode : kModes) rasters.push_back(PlayPage(list, dc, page, mode));
  return rasters;
}

using DrawFn = void (*)(RBDEVICE&, DeviceContext*);

Rasters InMemory(DWORD ceiling, DrawFn draw = Draw) {
  return test::RecordAndPlay(ceiling, Page(0), {std::begin(kModes), std::end(kModes)}, draw);
}

// Records with the spool flag, then plays from a second list that never saw Draw: it is given only
// the trailer, and the spool file stands behind it.
Rasters SpooledAndReplayed() {
  RenderJob job(1000000, true);
  PAGESTUFFtag page = Page(kRPLFlagSpool);
  RBDEVICE handle{};
  RBOpenPage(&handle, &page, 0, nullptr, &job.dc);
  Draw(handle, &job.dc);
  EXPECT_EQ(RBClosePage(&handle, &job.dc), 0);
  // Replay: the spool file serves as the list's swap file.
  RBDeleteSwapFile(&job.dc);
  job.dc.pSwapFile = new CSFile(*SFGetCSFile(job.spoolFile));
  // PlaybackPage leaves the trailer's size and position at zero. They are filled in during
  // recording, so they are read only after RBClosePage.
  std::vector<BYTE> trailer(page.wTrailerSize);
  job.dc.pSwapFile->SetPointer(static_cast<LONG>(page.dwTrailerPosition), 0);
  EXPECT_EQ(job.dc.pSwapFile->ReadTheFile(trailer.data(), static_cast<DWORD>(trailer.size())), trailer.size());
  RPLSpoolTrailer header;
  std::memcpy(&header, trailer.data(), sizeof header);
  EXPECT_GT(header.dwIds, kRPLIndexEntries) << "more objects than one index block";
  // The replay page must have the same geometry as the recorded one, but without the spool flag,
  // since nothing is recorded here.
  PAGESTUFFtag replayPage = Page(0);
  RenderPrimitiveList list{};
  EXPECT_EQ(RLOpenPage(&list, &replayPage, 0, nullptr, &job.dc), 0);
  EXPECT_EQ(RLSpoolBlock(&list, trailer.data(), static_cast<WORD>(trailer.size()), 0, 0), 0);
  Rasters rasters = PlayEveryFormat(list, &job.dc, replayPage);
  RLClosePage(&list, &job.dc);
  // The copy made above belongs to this function. It goes only after playback and RLClosePage,
  // which still receive the device context, and the pointer is cleared so that nothing finds a
  // deleted file there.
  delete job.dc.pSwapFile;
  job.dc.pSwapFile = nullptr;
  return rasters;
}

TEST(Playback, DirectSpooledAndSwappedPagesGiveTheSameRaster) {
  const Rasters direct = InMemory(1000000);
  // The same drawing under a ceiling of 150000 instead of 1000000, so only the memory limit
  // differs from the direct run.
  const Rasters swapped = InMemory(150000);
  const Rasters spooled = SpooledAndReplayed();
  for (size_t m = 0; m < std::size(kModes); ++m) {
    ASSERT_FALSE(direct[m].empty());
    // Three blank pages would also compare equal, so at least one byte must differ from the 0xFF
    // each band starts with.
    EXPECT_NE(std::count(direct[m].begin(), direct[m].end(), 0xFF), static_cast<long>(direct[m].size())) << "ink";
    EXPECT_EQ(swapped[m], direct[m]) << "swapped, mode " << kModes[m];
    EXPECT_EQ(spooled[m], direct[m]) << "spooled, mode " << kModes[m];
  }
}

// Device-independent bitmaps of 1, 4, 8 and 24 bits, and the 4- and 8-bit ones run-length
// encoded, each drawn reduced, enlarged and doubled.
struct Dib {
  std::vector<BYTE> info;  // header and colour table
  std::vector<BYTE> bits;
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

constexpr int kDibWidth = 24, kDibHeight = 16;

// Blocks 3 pixels wide and 2 high share an index. Pixel (23, 15) gives 7 + 35 = 42, which is 10
// with 16 colours and 0 with 2. An odd block width puts two different pixels in some 4-bit bytes.
BYTE Index(int x, int y, int colours) { return static_cast<BYTE>((x / 3 + y / 2 * 5) % colours); }

Dib MakeDib(int bitCount, DWORD compression) {
  // Gives 2, 16 or 256 table entries; 24-bit pixels carry their own colour and have no table.
  const int colours = bitCount == 24 ? 0 : 1 << std::min(bitCount, 8);
  Dib dib;
  dib.info.assign(sizeof(BITMAPINFOHEADER) + 4 * colours, 0);
  BITMAPINFOHEADER h{40, kDibWidth, kDibHeight, 1, static_cast<WORD>(bitCount), compression, 0, 0, 0,
                     static_cast<DWORD>(colours), 0};
  for (int c = 0; c < colours; ++c) {
    BYTE* q = dib.info.data() + sizeof h + 4 * c;
    // Entries are stored blue, green, red, and the products wrap at 256. Only entry 0 has red 255,
    // and its blue and green are 0, so no entry is white and every index can leave ink.
    q[0] = static_cast<BYTE>(c * 37), q[1] = static_cast<BYTE>(c * 91), q[2] = static_cast<BYTE>(255 - c * 13);
  }
  // Rows are padded to 4 bytes: 4, 12, 24 and 72 bytes for 1, 4, 8 and 24 bits.
  const int stride = (kDibWidth * bitCount + 31) / 32 * 4;
  for (int row = 0; row < kDibHeight; ++row) {  // bottom-up
    const int y = kDibHeight - 1 - row;
    std::vector<BYTE> line(stride, 0);
    for (int x = 0; x < kDibWidth; ++x) {
      // The floor of 2 avoids a division by zero for 24 bits, where colours is 0 and v becomes the
      // red byte.
      const BYTE v = Index(x, y, std::max(colours, 2));
      if (bitCount == 24) line[3 * x] = static_cast<BYTE>(x * 10), line[3 * x + 1] = static_cast<BYTE>(y * 15), line[3 * x + 2] = v;
      else if (bitCount == 8) line[x] = v;
      else if (bitCount == 4) line[x / 2] |= static_cast<BYTE>(v << (x % 2 == 0 ? 4 : 0));
      else if (v & 1) line[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
    if (compression == BI_RGB) {
      dib.bits.insert(dib.bits.end(), line.begin(), line.end());
      continue;
    }
    // Repeated runs of one pixel (8 bits) or of one byte's two pixels (4 bits), then end of line.
    for (int x = 0; x < kDibWidth; x += bitCount == 8 ? 1 : 2) {
      // Each run is a count and a value byte. A 4-bit run of 2 takes the high then the low half of
      // its byte, so differing neighbours survive. Padding is not encoded.
      dib.bits.push_back(bitCount == 8 ? 1 : 2);
      dib.bits.push_back(bitCount == 8 ? line[x] : line[x / 2]);
    }
    dib.bits.push_back(0);
    dib.bits.push_back(0);
  }
  // The pair 0, 1 ends the whole bitmap and is written once. An 8-bit image thus takes 16 * (24 *
  // 2 + 2) + 2 = 802 bytes.
  if (compression != BI_RGB) {
    dib.bits.push_back(0);
    dib.bits.push_back(1);
  }
  // The size is known only after encoding, so the header is copied into info last.
  h.biSizeImage = static_cast<DWORD>(dib.bits.size());
  std::memcpy(dib.info.data(), &h, sizeof h);
  return dib;
}

// DrawFn is a plain function pointer and cannot carry captures, so DrawImages takes its format
// from these two globals. Set both before calling InMemory.
int g_bitCount = 8;
DWORD g_compression = BI_RGB;

void DrawImages(RBDEVICE& handle, DeviceContext* dc) {
  const Dib dib = MakeDib(g_bitCount, g_compression);
  DRAWMODE mode{};
  mode.Rop2 = 13;
  mode.bkMode = 2;
  mode.bkColor = 0xFFFFFF;
  struct Place {
    SHORT x, y;
    WORD width, height;
  };
  // Half size, an uneven enlargement, exactly double, and the image's own size. The second covers
  // rows 20 to 109 and so crosses the band edges at 50 and 100.
  for (const Place p : {Place{10, 10, 12, 8}, Place{40, 20, 100, 90}, Place{200, 60, 48, 32}, Place{300, 5, 24, 16}}) {
    RBStretchDIBits(&handle, dc, 0, p.x, p.y, p.width, p.height, 0, 0, kDibWidth, kDibHeight, dib.bits.data(),
                    dib.Info(), nullptr, 0x00CC0020, nullptr, &mode, nullptr, 0, nullptr, 0);
  }
}

TEST(Playback, RunLengthEncodedImagesPlayAsTheirPlainTwins) {
  for (const int bitCount : {4, 8}) {
    g_bitCount = bitCount;
    g_compression = BI_RGB;
    const Rasters plain = InMemory(1000000, DrawImages);
    g_compression = bitCount == 8 ? BI_RLE8 : BI_RLE4;
    const Rasters encoded = InMemory(1000000, DrawImages);
    for (size_t m = 0; m < std::size(kModes); ++m) {
      // Checking the plain raster for ink is enough, as the encoded one must equal it.
      EXPECT_NE(std::count(plain[m].begin(), plain[m].end(), 0xFF), static_cast<long>(plain[m].size()));
      EXPECT_EQ(encoded[m], plain[m]) << bitCount << " bits, mode " << kModes[m];
    }
  }
}

TEST(Playback, ImagesOfEveryDepthDrawInk) {
  for (const int bitCount : {1, 4, 8, 24}) {
    g_bitCount = bitCount;
    // The globals keep their last values between tests, and the run-length test ends on BI_RLE8,
    // so the compression is set again here.
    g_compression = BI_RGB;
    const Rasters rasters = InMemory(1000000, DrawImages);
    for (size_t m = 0; m < std::size(kModes); ++m) {
      EXPECT_NE(std::count(rasters[m].begin(), rasters[m].end(), 0xFF), static_cast<long>(rasters[m].size()))
          << bitCount << " bits, mode " << kModes[m];
    }
  }
}

}  // namespace
}  // namespace qx::render
