// The list store: the same page recorded directly, spooled with its index and replayed, and
// swapped under a small record ceiling plays back the same lists; records split across
// blocks are assembled; failures are refused before anything is allocated and stay.
#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "common/c32/csfile.h"
#include "inc/spool_file.h"
#include "render/memory/rb_services.h"
#include "render/band/list_band.h"
#include "render/rb_exports.h"
#include "render/rb_status.h"
#include "render/rpl_playback.h"
#include "render/test/fake_engine.h"
#include "render/test/rb_test_support.h"
#include "render/text/glyph_set.h"

namespace qx::render::test {
namespace {

constexpr WORD kBands = 8;
constexpr int kBrushes = 7000; // more objects than one spool index block holds

// Glyphs of two glyph sets placed as runs across the bands.
void DrawGlyphs(RecordedPage& page)
{
    RenderBuffer& buffer = page.Buffer();
    for (int i = 0; i < 300; ++i) {
        const auto width = static_cast<WORD>(8 + i % 40);
        const DWORD bytes = RBGlyphSet::GlyphBytes(width, 12);
        CSMemBlock* block = nullptr;
        void* bits = nullptr;
        if (RBAllocate(&page.job.dc, &block, &bits, kMemGeneral, bytes) < 0)
            return;
        std::memset(bits, i, bytes);
        const BYTE glyph = buffer.GlyphSet().Add(block, static_cast<const BYTE*>(bits), width, 12);
        auto* band = static_cast<RBListBand*>(buffer.GetBand(static_cast<WORD>(i % kBands)));
        const auto row = static_cast<SHORT>(i % kBands * 100 + i % 80);
        band->PutGlyphRun(glyph, buffer.GlyphSet().Id(), {static_cast<SHORT>(i * 6 % 1900), row});
    }
}

// A page of hatched-brush fills (one brush record each), 1-bit blits, lines, spans and glyphs.
void Draw(RecordedPage& page)
{
    DeviceContext* dc = &page.job.dc;
    std::vector<RBPhysBrush> brushes(kBrushes);
    DRAWMODE mode{};
    mode.Rop2 = 13;
    mode.bkMode = 2;
    mode.bkColor = 0xFFFFFF;
    for (int i = 0; i < kBrushes; ++i) {
        RPLLogBrush logical{kBrushHatched, static_cast<DWORD>(i), static_cast<WORD>(i % 6), {}};
        RBRealizeObject(&page.handle, dc, 2, &logical, &brushes[i], nullptr);
        const auto x = static_cast<SHORT>(i % 2000);
        const auto y = static_cast<SHORT>((i * 7) % 790);
        const KVPOINT corners[2] = {{x, y}, {static_cast<SHORT>(x + 3), static_cast<SHORT>(y + 12)}};
        RBOutput(&page.handle, dc, 6, 2, corners, nullptr, &brushes[i], &mode, nullptr, nullptr, nullptr, nullptr);
    }
    std::vector<BYTE> bits(4 * 300, 0x5A);
    BITMAP_DESC source{0, 32, 300, 4, 1, 1, bits.data(), 4 * 300, dc};
    for (int i = 0; i < 40; ++i)
        RBBitBlt(&page.handle, dc, static_cast<SHORT>(i * 40), static_cast<SHORT>(i * 19), &source, 0, 0, 32, 300,
                 0x00CC0020, nullptr, &mode, 1);
    RBPhysPen pen{};
    RBLogPen logicalPen{0, {}, 0x0000FF};
    RBRealizeObject(&page.handle, dc, 1, &logicalPen, &pen, nullptr);
    const KVPOINT line[3] = {{5, 3}, {1900, 790}, {100, 400}};
    RBOutput(&page.handle, dc, 18, 3, line, &pen, nullptr, &mode, nullptr, nullptr, nullptr, nullptr);
    for (WORD b = 0; b < kBrushes; ++b)
        RBRealizeObject(&page.handle, dc, -2, nullptr, &brushes[b], nullptr);
    DrawGlyphs(page);
}

PAGESTUFFtag TestPage(BYTE flags = 0)
{
    return Page(kBands, 100, 100, 2000, flags);
}

std::vector<PlayedBand> Direct(DWORD ceiling)
{
    RenderJob job(ceiling);
    RecordedPage page(job, TestPage());
    Draw(page);
    EXPECT_EQ(page.Close(), 0);
    return PlayAll(page.list);
}

std::vector<PlayedBand> SpooledAndReplayed()
{
    RenderJob job(1000000, true);
    RecordedPage page(job, TestPage(kRPLFlagSpool));
    Draw(page);
    EXPECT_EQ(page.Close(), 0);
    EXPECT_EQ(+page.page.wTrailerSize, RPLTrailerSize(kBands));
    EXPECT_NE(+page.page.dwTrailerPosition, 0u);
    // Replay: the spool file is the swap file of the list.
    RBDeleteSwapFile(&job.dc);
    job.dc.pSwapFile = new CSFile(*SFGetCSFile(job.spoolFile));
    Bytes trailer(page.page.wTrailerSize);
    job.dc.pSwapFile->SetPointer(static_cast<LONG>(page.page.dwTrailerPosition), 0);
    EXPECT_EQ(job.dc.pSwapFile->ReadTheFile(trailer.data(), static_cast<DWORD>(trailer.size())), trailer.size());
    RPLSpoolTrailer header;
    std::memcpy(&header, trailer.data(), sizeof header);
    // One full index block and a second one; band records are listed in the band table.
    EXPECT_EQ(+header.dwIds, kRPLIndexEntries + header.wLastCount + DWORD{kBands});
    PAGESTUFFtag replayPage = TestPage();
    RenderPrimitiveList replay{};
    EXPECT_EQ(RLOpenPage(&replay, &replayPage, 0, nullptr, &job.dc), 0);
    EXPECT_EQ(RLSpoolBlock(&replay, trailer.data(), static_cast<WORD>(trailer.size()), 0, 0), 0);
    std::vector<PlayedBand> played = PlayAll(replay);
    EXPECT_EQ(RLClosePage(&replay, &job.dc), 0);
    delete job.dc.pSwapFile;
    job.dc.pSwapFile = nullptr;
    EXPECT_EQ(job.dc.pMemB->GetAmountAllocated(), 0u);
    return played;
}

void ExpectSameLists(const std::vector<PlayedBand>& played, const std::vector<PlayedBand>& direct, const char* how)
{
    ASSERT_EQ(played.size(), direct.size()) << how;
    for (size_t b = 0; b < direct.size(); ++b) {
        EXPECT_EQ(played[b].records, direct[b].records) << how << ", band " << b;
        EXPECT_EQ(played[b].objects.size(), direct[b].objects.size()) << how << ", band " << b;
        EXPECT_TRUE(played[b].objects == direct[b].objects) << how << ", band " << b;
    }
}

TEST(ListStore, SpoolingAndSwappingPlayTheSameListsAsMemory)
{
    const std::vector<PlayedBand> direct = Direct(1000000);
    size_t objects = 0;
    std::set<DWORD> glyphSets;
    for (const PlayedBand& band : direct) {
        objects += band.objects.size();
        for (const auto& [id, record] : band.objects)
            if (record[4] == kRPLGlyphSet)
                glyphSets.insert(id);
    }
    ASSERT_GT(objects, size_t{kRPLIndexEntries});
    ASSERT_GE(glyphSets.size(), 2u);
    ExpectSameLists(SpooledAndReplayed(), direct, "spooled and replayed");
    ExpectSameLists(Direct(150000), direct, "packed into the shared block and swapped out");
}

// Record builders for the stream tests.
Bytes Object(DWORD id, WORD type, DWORD length)
{
    Bytes record(length, 0xAB);
    const RPLRecordHeader header{id, type, 1, length};
    std::memcpy(record.data(), &header, sizeof header);
    return record;
}

Bytes BandRecord(DWORD id, WORD band, const Bytes& ops)
{
    RPLBandHeader header{};
    header.hdr = {id, kRPLBand, band, static_cast<DWORD>(sizeof header + ops.size())};
    header.wFirstRow = static_cast<WORD>(band * 100);
    header.wLastRow = static_cast<WORD>(band * 100 + 99);
    header.wOpBytes = static_cast<WORD>(ops.size());
    Bytes record(sizeof header);
    std::memcpy(record.data(), &header, sizeof header);
    record.insert(record.end(), ops.begin(), ops.end());
    return record;
}

class StreamTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RLOpenPage(&list_, &page_, 0, nullptr, &job_.dc), 0); }
    void TearDown() override
    {
        RLClosePage(&list_, &job_.dc);
        EXPECT_EQ(job_.dc.pMemA->GetAmountAllocated(), 0u);
        EXPECT_EQ(job_.dc.pMemB->GetAmountAllocated(), 0u);
    }
    int32_t Write(const Bytes& bytes, size_t from = 0, size_t n = SIZE_MAX)
    {
        n = std::min(n, bytes.size() - from);
        return RLWriteBlock(&list_, bytes.data() + from, static_cast<WORD>(n), RBRecordMemoryFree(&job_.dc));
    }

    RenderJob job_;
    PAGESTUFFtag page_ = Page(4, 100, 100);
    RenderPrimitiveList list_{};
};

TEST_F(StreamTest, AssemblesRecordsSplitAnywhere)
{
    const Bytes object = Object(7, kRPLBrush, 28);
    EXPECT_EQ(Write(object, 0, 5), 0);
    EXPECT_EQ(Write(object, 5, 7), 0);
    EXPECT_EQ(Write(object, 12), 0);
    const Bytes band = BandRecord(1, 2, {1, 5, 20});
    EXPECT_EQ(Write(band, 0, 22), 0);
    EXPECT_EQ(Write(band, 22), 0);
    BYTE* stored = RLLockObject(&list_, 7);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(Bytes(stored, stored + 28), object);
    EXPECT_EQ(BandOps(list_, 2), (Bytes{1, 5, 20}));
}

TEST_F(StreamTest, IdsBeyondOneNodeGetANewNode)
{
    for (DWORD id = 1; id <= 3639; ++id)
        ASSERT_EQ(Write(Object(id, kRPLBrush, 28)), 0);
    EXPECT_NE(+list_.firstNode->next, nullptr);
    EXPECT_EQ(+list_.firstNode->next->firstId, 3639u);
    EXPECT_NE(RLLockObject(&list_, 3639), nullptr);
}

struct Failure {
    const char* name;
    std::vector<Bytes> stream;
    int32_t code;
};

class StreamFailure : public StreamTest, public testing::WithParamInterface<Failure> {};

TEST_P(StreamFailure, IsRefusedAndStays)
{
    const Failure& f = GetParam();
    int32_t status = 0;
    for (const Bytes& block : f.stream)
        status = Write(block);
    EXPECT_EQ(status, f.code);
    EXPECT_EQ(job_.dc.lLastError, f.code);
    EXPECT_EQ(Write(Object(100, kRPLBrush, 28)), f.code) << "later blocks fail too";
}

Bytes Header(DWORD id, WORD type, WORD band, DWORD length)
{
    Bytes bytes(sizeof(RPLRecordHeader));
    const RPLRecordHeader header{id, type, band, length};
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamFailure,
    testing::Values(Failure{"duplicate id", {Object(5, kRPLBrush, 28), Object(5, kRPLBitmap, 40)}, kRLDuplicateId},
                    Failure{"record over 0xFFFB", {Header(5, kRPLImage, 1, 0xFFFC)}, kRLTooLong},
                    Failure{"record shorter than its header", {Header(5, kRPLBrush, 1, 11)}, kRLFailed},
                    Failure{"band record shorter than a band header", {Header(5, kRPLBand, 1, 21)}, kRLFailed},
                    Failure{"band beyond the page", {Header(5, kRPLBand, 4, 22)}, kRLFailed},
                    Failure{"id far beyond the records", {Header(100000, kRPLBrush, 1, 28)}, kRLFailed}));

TEST_F(StreamTest, ABadOpFailsTheBandAndClosesTheEngine)
{
    ASSERT_EQ(Write(BandRecord(1, 0, {1, 5, 37, 20})), 0);
    FakeEngine engine(list_);
    ASSERT_NE(list_.engine, nullptr);
    EXPECT_EQ(RLRenderRPL(&list_, 1, nullptr, 0, 99), kRLFailed);
    EXPECT_EQ(+list_.engine, nullptr) << "the engine is closed after a failed band";
    EXPECT_EQ(RLRenderRPL(&list_, 2, nullptr, 0, 99), 1) << "a band without a record plays as empty";
    EXPECT_EQ(RLRenderRPL(&list_, 5, nullptr, 0, 99), kRLBadBand);
}

TEST_F(StreamTest, ASwapWriteFailureFailsTheJobAndDropsTheSwapFile)
{
    job_.dc.pSwapFile->DeleteTheFile();
    int32_t status = 0;
    // Below the own-block threshold records are packed; a full shared block is swapped out.
    for (DWORD id = 1; id <= 40 && status == 0; ++id)
        status = RLWriteBlock(&list_, Object(id, kRPLBrush, 4000).data(), 4000, 1000);
    EXPECT_EQ(status, kRLFailed);
    EXPECT_EQ(job_.dc.lLastError, kRBWriteFailed);
    EXPECT_EQ(job_.dc.pSwapFile, nullptr);
    EXPECT_EQ(Write(Object(100, kRPLBrush, 28)), kRLFailed);
}

TEST_F(StreamTest, ClosingWithAnotherDeviceContextStillFreesEverything)
{
    ASSERT_EQ(Write(Object(3, kRPLBrush, 28)), 0);
    DeviceContext other{};
    EXPECT_EQ(RLClosePage(&list_, &other), kRLFailed);
}

TEST_F(StreamTest, KeptObjectsPlayAgainDroppedOnesAreGone)
{
    Bytes bitmap(44);
    RPLBitmapHeader header{};
    header.hdr = {2, kRPLBitmap, 1, 44};
    header.wPaletteEntries = 2;
    std::memcpy(bitmap.data(), &header, sizeof header);
    ASSERT_EQ(Write(bitmap), 0);
    ASSERT_NE(RLLockObject(&list_, 2), nullptr);
    RLUnlockObject(&list_, 2);
    EXPECT_EQ(RLLockObject(&list_, 2), nullptr) << "used once, dropped";

    list_.listFlags = kRPLFlagKeepObjects;
    bitmap[0] = 3;
    ASSERT_EQ(Write(bitmap), 0);
    ASSERT_NE(RLLockObject(&list_, 3), nullptr);
    RLUnlockObject(&list_, 3);
    EXPECT_NE(RLLockObject(&list_, 3), nullptr) << "kept: swapped out and loaded again";
}

} // namespace
} // namespace qx::render::test
