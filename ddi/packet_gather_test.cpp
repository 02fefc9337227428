// Gathering chunks into packet groups, and the reply of DrvSplWritePrinter for each case.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "common/parallel_stripes.h"
#include "ddi/drawing_sink.h"
#include "ddi/packet_gather.h"
#include "ddi/packet_reader.h"
#include "ddi/winnt/spooler_entry.h"
#include "inc/km_packets.h"
#include "kmd/packet_bytes.h"

namespace ddi {
namespace {

using kmdtest::Bytes;

std::vector<BYTE> Chunk(DWORD type, size_t extra = 0)
{
    return Bytes().U32(type).Zeros(extra).Data();
}

// The total lands at 4 + 8 = 12 and the continuation count at 16 + 22 = 38, so the header is 42
// bytes long, the least that GatherChunk accepts for a bulk header.
std::vector<BYTE> BulkHeader(DWORD type, DWORD total, DWORD continuations)
{
    return Bytes().U32(type).Zeros(8).U32(total).Zeros(22).U32(continuations).Data();
}

// A drawing sink that keeps the groups it is given, joined.
class RecordingSink final : public DrawingSink {
public:
    // The bytes are copied while the record still holds the group, since its chunks are afterwards
    // freed, recycled or left to the caller. The chunk addresses are kept only to be compared,
    // never read through.
    BOOL Draw(DeviceContext* dc, DWORD type) override
    {
        std::vector<BYTE> bytes;
        std::vector<const BYTE*> chunks;
        const DDISpoolJobState& state = *JobStateOf(dc);
        for (WORD i = 0; i < state.chunkCount; ++i) {
            bytes.insert(bytes.end(), state.chunks[i], state.chunks[i] + state.chunkSizes[i]);
            chunks.push_back(state.chunks[i]);
        }
        groups.push_back({type, bytes, chunks});
        return answer;
    }
    BOOL QueryDeviceFont(DeviceContext*) override { return TRUE; }

    struct Group {
        DWORD type;
        std::vector<BYTE> bytes;
        std::vector<const BYTE*> chunks;
    };
    std::vector<Group> groups;
    BOOL answer = TRUE;
};

// A job handle whose device context counts as built, so drawing packets reach the sink.
class WritePrinter : public testing::Test {
protected:
    void SetUp() override
    {
        job_ = KVDrvSplStartDoc(nullptr, 7, 1);
        ASSERT_NE(job_, nullptr);
        Dc().wSize = kDeviceContextSize;
        SetDrawingSink(&sink_);
    }
    // The pending chunks go while the job still exists, because their record is reached through
    // its device context. This also stops a populator left running by a test that ends in
    // mid-transfer.
    void TearDown() override
    {
        SetDrawingSink(nullptr);
        Dc().wSize = 0;
        FreePendingChunks(*JobStateOf(&Dc()));
        DrvSplClose(job_);
    }

    DeviceContext& Dc() { return *static_cast<DeviceContext*>(job_); }

    struct Reply {
        BOOL result;
        DWORD written;
    };
    // Takes its own copy of the chunk: GatherChunk clears the complete bit in a bulk header it is
    // given, and a completing plain chunk is dispatched from this very buffer.
    Reply Write(std::vector<BYTE> chunk)
    {
        // No test expects this value, so a reply of 0 or of the chunk's size shows that the call
        // stored it.
        DWORD written = 0xDEAD;
        const BOOL result = DrvSplWritePrinter(job_, chunk.data(), static_cast<DWORD>(chunk.size()), &written);
        return {result, written};
    }

    HANDLE job_ = nullptr;
    RecordingSink sink_;
};

// The first chunk lacks the complete bit and is copied; the second ends the group. The sink gets
// 56 + 16 = 72 bytes under KM_LINETO, the first chunk's type.
TEST_F(WritePrinter, SmallGroupsAreDispatchedWhenTheirCompletingChunkArrives)
{
    EXPECT_EQ(Write(Chunk(KM_LINETO, 52)).written, 56u);
    EXPECT_TRUE(sink_.groups.empty());
    const Reply reply = Write(Chunk(KM_CLIP | kKMGroupComplete, 12));
    EXPECT_TRUE(reply.result);
    EXPECT_EQ(reply.written, 16u);
    ASSERT_EQ(sink_.groups.size(), 1u);
    EXPECT_EQ(sink_.groups[0].type, KM_LINETO);
    EXPECT_EQ(sink_.groups[0].bytes.size(), 72u);
    EXPECT_EQ(JobStateOf(&Dc())->chunkCount, 0);
}

TEST_F(WritePrinter, ErrorNoticeInsideAGroupIsAcknowledgedAndTheGroupGoesOn)
{
    Write(Chunk(KM_PAINT, 28));
    // IsErrorNotice masks the complete bit, so the notice neither ends the group nor enters it:
    // the group dispatched later holds 32 + 8 = 40 bytes.
    const Reply notice = Write(Bytes().U32(KM_ERROR | kKMGroupComplete).U32(5).U32(kKMErrorMarker).Data());
    EXPECT_TRUE(notice.result);
    EXPECT_EQ(notice.written, 12u);
    EXPECT_TRUE(sink_.groups.empty());
    Write(Chunk(KM_CLIP | kKMGroupComplete, 4));
    ASSERT_EQ(sink_.groups.size(), 1u);
    EXPECT_EQ(sink_.groups[0].bytes.size(), 40u);
}

// KM_CANCELGROUP counts only together with the complete bit, when Completion answers Dropped
// instead of Complete.
TEST_F(WritePrinter, DroppedGroupDrawsNothing)
{
    Write(Chunk(KM_BITBLT, 84));
    EXPECT_TRUE(Write(Chunk(KM_CLIP | kKMGroupComplete | KM_CANCELGROUP, 4)).result);
    EXPECT_TRUE(sink_.groups.empty());
    EXPECT_EQ(JobStateOf(&Dc())->chunkCount, 0);
}

TEST_F(WritePrinter, BulkDataIsDispatchedOnlyWhenWholeAfterItsLastContinuation)
{
    Write(Chunk(KM_BITBLT, 84));
    // The 10 bytes come as 4 + 4 + 2. The complete bit is taken off this header and remembered in
    // completeAfterBulk, so the group stays pending until the block is full.
    Write(BulkHeader(KM_SURFACE | kKMGroupComplete, 10, 3));
    Write(std::vector<BYTE>(4, 0xAA));
    Write(std::vector<BYTE>(4, 0xBB));
    EXPECT_TRUE(sink_.groups.empty());
    EXPECT_TRUE(Write(std::vector<BYTE>(2, 0xCC)).result);
    ASSERT_EQ(sink_.groups.size(), 1u);
    const std::vector<BYTE>& bytes = sink_.groups[0].bytes;
    ASSERT_EQ(bytes.size(), 88u + 42u + 10u);
    // Past the first chunk's 88 bytes, byte 3 is the top byte of the header's little-endian type
    // word.
    EXPECT_EQ(bytes[88 + 3], 0x80) << "the header copy carries the complete bit again";
    EXPECT_EQ(std::vector<BYTE>(bytes.end() - 10, bytes.end()),
              (std::vector<BYTE>{0xAA, 0xAA, 0xAA, 0xAA, 0xBB, 0xBB, 0xBB, 0xBB, 0xCC, 0xCC}));
}

// A finished surface's data block, the largest so far, serves the next surface that fits it.
TEST_F(WritePrinter, LaterSurfacesReuseTheLargestDataBlock)
{
    // Sends one group: a plain chunk, then a header and a single continuation for each surface.
    // `left` reaches 0 at the last header, the only one with the complete bit.
    const auto send = [this](std::initializer_list<std::pair<DWORD, BYTE>> surfaces) {
        Write(Chunk(KM_BITBLT, 84));
        size_t left = surfaces.size();
        for (const auto& [bytes, fill] : surfaces) {
            Write(BulkHeader(KM_SURFACE | (--left == 0 ? kKMGroupComplete : 0), bytes, 1));
            Write(std::vector<BYTE>(bytes, fill));
        }
        return sink_.groups.back();
    };
    // Chunk 0 is the plain one and each surface adds two, so surface 0's block is chunk 2 and
    // surface 1's is chunk 4.
    const auto block = [](const RecordingSink::Group& group, size_t surface) { return group.chunks[2 + 2 * surface]; };
    const RecordingSink::Group first = send({{10, 0x11}});
    // The 10-byte spare is lent to the 6-byte surface. RecycleDataBlock puts it back with its lent
    // size, 10, so a 10-byte surface fits it again.
    const RecordingSink::Group smaller = send({{6, 0x22}});
    EXPECT_EQ(block(smaller, 0), block(first, 0));
    EXPECT_EQ(std::vector<BYTE>(smaller.bytes.end() - 6, smaller.bytes.end()), std::vector<BYTE>(6, 0x22));
    EXPECT_EQ(block(send({{10, 0x66}}), 0), block(first, 0)) << "a smaller surface leaves the block its size";
    // The spare's 10 bytes are too few, so a new block is allocated while the spare is still held,
    // and the addresses must differ. Freeing the group then makes the 12-byte block the spare.
    const RecordingSink::Group larger = send({{12, 0x33}});
    EXPECT_NE(block(larger, 0), block(first, 0));
    // The first surface takes the only spare, so the second gets a fresh block although its 8
    // bytes would have fitted.
    const RecordingSink::Group two = send({{12, 0x44}, {8, 0x55}});
    EXPECT_EQ(block(two, 0), block(larger, 0));
    EXPECT_NE(block(two, 1), block(larger, 0));
    EXPECT_EQ(std::vector<BYTE>(two.bytes.end() - 8, two.bytes.end()), std::vector<BYTE>(8, 0x55));
    EXPECT_EQ(sink_.groups.size(), 5u);
}

// A page-sized surface comes in pieces of the driver entry's size while its fresh block is
// made present around them; a surface announced far larger than what is sent ends with the job.
TEST_F(WritePrinter, LargeSurfacesArriveWholeInTheirPieces)
{
    constexpr DWORD kPiece = 256 << 10;
    constexpr DWORD kPieces = 24;
    Write(Chunk(KM_BITBLT, 84));
    // 6 MiB less 5 bytes is above kPopulatedBulkBytes, so helpers may start, and below
    // kBulkInitialBytes, so the block has its full size at once and never moves.
    Write(BulkHeader(KM_SURFACE | kKMGroupComplete, kPiece * kPieces - 5, kPieces));
    std::vector<BYTE> expected;
    for (DWORD i = 0; i < kPieces; ++i) {
        std::vector<BYTE> piece(i + 1 < kPieces ? kPiece : kPiece - 5);
        // The values change every 4093 bytes, out of step with 4096-byte pages, and each piece
        // starts 7 higher than the one before, so misplaced data shows in the comparison.
        for (size_t b = 0; b < piece.size(); ++b)
            piece[b] = static_cast<BYTE>(i * 7 + b / 4093);
        expected.insert(expected.end(), piece.begin(), piece.end());
        ASSERT_TRUE(Write(piece).result);
    }
    ASSERT_EQ(sink_.groups.size(), 1u);
    const std::vector<BYTE>& bytes = sink_.groups[0].bytes;
    ASSERT_EQ(bytes.size(), 88u + 42u + expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.end() - static_cast<long>(expected.size())));

    Write(Chunk(KM_BITBLT, 84));
    // Only one of 240 pieces follows, so the group stays pending and the teardown must stop any
    // populator before it frees the block.
    Write(BulkHeader(KM_SURFACE | kKMGroupComplete, 60 << 20, 240));
    EXPECT_TRUE(Write(std::vector<BYTE>(kPiece, 0x5A)).result);
    EXPECT_EQ(sink_.groups.size(), 1u);
}

// A continuation is data whatever it looks like, even an error notice.
TEST_F(WritePrinter, ContinuationThatLooksLikeAnErrorNoticeIsData)
{
    Write(Chunk(KM_BITBLT, 84));
    // GatherChunk checks continuationsLeft before it looks for a notice, so the next 12 bytes fill
    // the announced total and complete the group.
    Write(BulkHeader(KM_SURFACE | kKMGroupComplete, 12, 1));
    const Reply reply = Write(Bytes().U32(KM_ERROR).U32(5).U32(kKMErrorMarker).Data());
    EXPECT_TRUE(reply.result);
    ASSERT_EQ(sink_.groups.size(), 1u);
    EXPECT_EQ(sink_.groups[0].bytes.size(), 88u + 42u + 12u);
}

TEST_F(WritePrinter, ContinuationBeyondTheAnnouncedTotalFailsTheJob)
{
    Write(BulkHeader(KM_SURFACE | kKMGroupComplete, 4, 2));
    // With 3 of 4 bytes held, 1 remains and the next piece of 2 is refused. The check uses total -
    // held, which cannot wrap because held never exceeds the total.
    EXPECT_TRUE(Write(std::vector<BYTE>(3, 1)).result);
    const Reply reply = Write(std::vector<BYTE>(2, 1));
    EXPECT_FALSE(reply.result);
    EXPECT_EQ(reply.written, 0u);
    EXPECT_EQ(Dc().lLastError, -16);
    EXPECT_FALSE(Write(Chunk(KM_PAINT | kKMGroupComplete, 28)).result) << "every later write fails";
}

// Announcements that cannot complete a group are refused before anything is taken for them.
TEST_F(WritePrinter, BulkHeadersThatCannotCompleteAreRefused)
{
    const struct {
        const char* what;
        std::vector<std::vector<BYTE>> before;
        std::vector<BYTE> header;
    } cases[] = {
        {"a zero total", {}, BulkHeader(KM_SURFACE | kKMGroupComplete, 0, 1)},
        {"no continuation", {}, BulkHeader(KM_SURFACE | kKMGroupComplete, 64 << 20, 0)},
        {"an earlier transfer left short",
         {Chunk(KM_BITBLT, 84), BulkHeader(KM_SURFACE, 8, 1), std::vector<BYTE>(5, 1)},
         BulkHeader(KM_SURFACE | kKMGroupComplete, 8, 1)},
    };
    for (const auto& c : cases) {
        // A refused write leaves both the pending chunks and the last error behind, and the error
        // alone would make the next case's writes fail.
        FreePendingChunks(*JobStateOf(&Dc()));
        Dc().lLastError = 0;
        for (const auto& chunk : c.before)
            ASSERT_TRUE(Write(chunk).result) << c.what;
        // This is 0 for the first two cases and 3 for the last: plain chunk, header and a block
        // with 5 of its 8 bytes. The refused header must take no slot.
        const WORD held = JobStateOf(&Dc())->chunkCount;
        const Reply reply = Write(c.header);
        EXPECT_FALSE(reply.result) << c.what;
        EXPECT_EQ(reply.written, 0u) << c.what;
        EXPECT_EQ(Dc().lLastError, -16) << c.what;
        EXPECT_EQ(JobStateOf(&Dc())->chunkCount, held) << c.what;
    }
    // Filled transfers may follow one another in a group.
    FreePendingChunks(*JobStateOf(&Dc()));
    Dc().lLastError = 0;
    Write(Chunk(KM_BITBLT, 84));
    Write(BulkHeader(KM_SURFACE, 8, 1));
    Write(std::vector<BYTE>(8, 1));
    Write(BulkHeader(KM_SURFACE | kKMGroupComplete, 8, 1));
    EXPECT_TRUE(Write(std::vector<BYTE>(8, 2)).result);
    EXPECT_EQ(sink_.groups.size(), 1u);
}

// Helpers make a large fresh block present just ahead of the data, never on the header alone:
// headers announcing much and sending nothing must not pin memory.
TEST_F(WritePrinter, ABulkHeaderAloneMakesNoMemoryPresent)
{
    Write(Chunk(KM_BITBLT, 84));
    Write(BulkHeader(KM_SURFACE | kKMGroupComplete, 32 << 20, 128));
    EXPECT_EQ(JobStateOf(&Dc())->bulkPopulator, nullptr);
    ASSERT_TRUE(Write(std::vector<BYTE>(256 << 10, 0x5A)).result);
    // StartPopulating uses one helper fewer than there are stripe workers, so a single worker
    // means no populator.
    if (qx::StripeWorkers() > 1) {
        EXPECT_NE(JobStateOf(&Dc())->bulkPopulator, nullptr) << "the data that arrives is populated ahead of";
    }
}

// Without the complete bit the chunks pile up until the table is full. PlainChunk checks the count
// before it copies, so the refused chunk changes nothing.
TEST_F(WritePrinter, GroupNeedingMoreThanTheChunkTableIsRefused)
{
    for (WORD i = 0; i < kMaxPendingChunks; ++i)
        ASSERT_TRUE(Write(Chunk(KM_CLIP, 4)).result);
    EXPECT_FALSE(Write(Chunk(KM_CLIP, 4)).result);
    EXPECT_EQ(JobStateOf(&Dc())->chunkCount, kMaxPendingChunks);
}

// The banding mode set by the first group lasts into the job's later groups. The sink records
// drawing only, so the font query shows in the reply alone.
TEST_F(WritePrinter, BandingModeSuppressesDrawingButNotTheFontQuery)
{
    EXPECT_TRUE(Write(Chunk(KM_BANDINGMODE | kKMGroupComplete)).result);
    EXPECT_TRUE(Write(Chunk(KM_BITBLT | kKMGroupComplete, 84)).result);
    EXPECT_TRUE(sink_.groups.empty());
    EXPECT_TRUE(Write(Chunk(KM_QUERYFONT | kKMGroupComplete, 64)).result);
}

TEST_F(WritePrinter, UnknownGroupTypeIsAcknowledged)
{
    const Reply reply = Write(Chunk(0x1000000 | kKMGroupComplete, 8));
    EXPECT_TRUE(reply.result);
    EXPECT_EQ(reply.written, 12u);
    EXPECT_TRUE(sink_.groups.empty());
}

TEST_F(WritePrinter, FailedDrawingAnswersZeroWritten)
{
    sink_.answer = FALSE;
    const Reply reply = Write(Chunk(KM_PAINT | kKMGroupComplete, 28));
    EXPECT_FALSE(reply.result);
    EXPECT_EQ(reply.written, 0u);
}

// A null chunk is acknowledged with the size passed in; a handle that did not come from starting a
// job, or a null one, gets FALSE.
TEST_F(WritePrinter, NullChunkAndForeignHandles)
{
    DWORD written = 0;
    EXPECT_TRUE(DrvSplWritePrinter(job_, nullptr, 9, &written));
    EXPECT_EQ(written, 9u);
    int notAJob = 0;
    BYTE chunk[4] = {};
    EXPECT_FALSE(DrvSplWritePrinter(&notAJob, chunk, 4, &written));
    EXPECT_FALSE(DrvSplWritePrinter(nullptr, chunk, 4, &written));
}

// Steps of 8 and 4 bytes over chunks of 8 and 4: each step's status and the bytes left in
// the reader's chunk after it.
TEST(PacketReader, StepsThroughChunksOfTheGroup)
{
    // In the second row, 3 leaves 5 in the first chunk, 5 uses it up and moves on to the second
    // with 4 left, 2 leaves 2, and the last 2 ends the group.
    const struct {
        std::vector<DWORD> steps;
        std::vector<int32_t> statuses;
        std::vector<size_t> left;
    } cases[] = {
        {{8, 4}, {0, 2}, {4, 0}},
        {{3, 5, 2, 2}, {0, 0, 0, 2}, {5, 4, 2, 0}},
        {{8, 5, 4}, {0, -3, 2}, {4, 4, 0}},  // an overrun leaves the reader where it was
        {{9}, {-3}, {8}},
        {{8, 4, 1}, {0, 2, -3}, {4, 0, 0}},  // nothing is read past the group's end
        {{8, 4, 0}, {0, 2, -3}, {4, 0, 0}},
    };
    for (const auto& c : cases) {
        auto state = std::make_unique<DDISpoolJobState>();
        DeviceContext dc{};
        dc.pSpoolJobState = state.get();
        std::vector<BYTE> first = Chunk(KM_LINETO, 4);
        // This chunk completes the group and is not copied, so the reader runs over the vector's
        // own storage, which must outlive the group.
        std::vector<BYTE> second = Chunk(KM_CLIP | kKMGroupComplete);
        ASSERT_EQ(GatherChunk(*state, first.data(), 8).outcome, Gathered::Pending);
        ASSERT_EQ(GatherChunk(*state, second.data(), 4).outcome, Gathered::Complete);
        RewindPacketReader(*state);
        std::vector<int32_t> statuses;
        std::vector<size_t> left;
        for (const DWORD step : c.steps) {
            statuses.push_back(KMReadPacket(&dc, step));
            left.push_back(PacketBytesLeft(&dc).size());
        }
        EXPECT_EQ(statuses, c.statuses);
        EXPECT_EQ(left, c.left);
        // With true, FreeGroup would also free the last chunk, which belongs to `second`.
        FreeGroup(*state, false);
    }
}

} // namespace
} // namespace ddi
