// Clip objects: enumeration of trivial, single-rectangle and complex clips in batches.
#include "platform/gdi/clip.h"
#include "platform/gdi/gdi_test_util.h"
#include "platform/gdi/rect_math.h"
#include "platform/win/last_error.h"

#include <gtest/gtest.h>

#include <functional>

namespace qx::gdi {
namespace {

// Rectangle i spans 10i to 10i + 5, so neighbours are 5 pixels apart and don't touch; a region has
// no reason to join them, and counts can be predicted.
std::vector<RECTL> Strip(int count)
{
    std::vector<RECTL> rects;
    for (int i = 0; i < count; ++i)
        rects.push_back({i * 10, 0, i * 10 + 5, 5});
    return rects;
}

// more[i] is what CLIPOBJ_bEnum returned along with batches[i], so the two vectors have the same
// length.
struct Batches {
    ULONG count = 0;
    std::vector<std::vector<RECTL>> batches;
    std::vector<BOOL> more;
};

// Enumerates the clip through the flat interface with room for `room` rectangles a batch.
Batches Enumerate(CLIPOBJ* clip, ULONG direction, ULONG room)
{
    Batches result;
    result.count = CLIPOBJ_cEnumStart(clip, TRUE, CT_RECTANGLES, direction, 0x0FFFFFFF);
    // One ULONG for the count, then four per rectangle, matching ENUMRECTS: room for 20 rectangles
    // takes 81 elements, or 324 bytes.
    std::vector<ULONG> area(1 + room * 4);
    BOOL more = TRUE;
    // The batch is stored before the result is tested, since the last batch arrives with FALSE. An
    // empty region therefore still yields one batch, of size 0.
    while (more) {
        more = CLIPOBJ_bEnum(clip, static_cast<ULONG>(area.size() * sizeof(ULONG)), area.data());
        const auto* rects = reinterpret_cast<const RECTL*>(area.data() + 1);
        result.batches.emplace_back(rects, rects + area[0]);
        result.more.push_back(more);
    }
    return result;
}

// The clip is built by a function, so the table holds no live clip objects and a case creates its
// own when it runs.
struct EnumCase {
    const char* name;
    std::function<std::unique_ptr<Clip>()> make;
    ULONG room;
    ULONG count;
    std::vector<size_t> batchSizes;
};

TEST(ClipEnumeration, BatchesFollowTheRoomGiven)
{
    const EnumCase cases[] = {
        {"trivial gives its bounds", [] { return Clip::Trivial({0, 0, 100, 50}); }, 20, 1, {1}},
        {"one rectangle", [] { return Clip::Rect({5, 5, 10, 10}); }, 20, 1, {1}},
        {"45 rectangles in batches of 20", [] { return Clip::Region(Strip(45)); }, 20, 45, {20, 20, 5}},
        {"40 rectangles end with a full batch", [] { return Clip::Region(Strip(40)); }, 20, 40, {20, 20}},
        {"one at a time", [] { return Clip::Region(Strip(3)); }, 1, 3, {1, 1, 1}},
        {"an empty region", [] { return Clip::Region({}); }, 20, 0, {0}},
    };
    for (const EnumCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = c.make();
        const Batches got = Enumerate(clip.get(), CD_ANY, c.room);
        EXPECT_EQ(got.count, c.count);
        ASSERT_EQ(got.batches.size(), c.batchSizes.size());
        size_t seen = 0;
        for (size_t i = 0; i < got.batches.size(); ++i) {
            EXPECT_EQ(got.batches[i].size(), c.batchSizes[i]);
            // TRUE is expected with all batches but the last. For 40 rectangles in batches of 20
            // the second, full batch must already report FALSE, with no empty batch after it.
            EXPECT_EQ(got.more[i], i + 1 < got.batches.size() ? TRUE : FALSE);
            seen += got.batches[i].size();
        }
        EXPECT_EQ(seen, c.count);
    }
}

// Joins batches of 20, 20 and 5 and compares them with the source list, so a rectangle lost,
// repeated or moved at a batch boundary shows up. The right bound is that of the last rectangle,
// 44 * 10 + 5 = 445.
TEST(ClipEnumeration, ComplexClipKeepsEveryRectangleOnce)
{
    auto clip = Clip::Region(Strip(45));
    const Batches got = Enumerate(clip.get(), CD_ANY, 20);
    std::vector<RECTL> all;
    for (const auto& batch : got.batches)
        all.insert(all.end(), batch.begin(), batch.end());
    EXPECT_EQ(all, Strip(45));
    EXPECT_EQ(clip->iDComplexity, DC_COMPLEX);
    EXPECT_EQ(clip->rclBounds, (RECTL{0, 0, 445, 5}));
}

TEST(ClipEnumeration, DirectionsOrderRowsAndColumns)
{
    // Two rows of two squares, in an order that matches none of the four sorted ones, so CD_ANY
    // passes only if the region's own order is kept. Rows are ordered first, then columns within a
    // row.
    const std::vector<RECTL> scrambled{{10, 10, 15, 15}, {0, 0, 5, 5}, {10, 0, 15, 5}, {0, 10, 5, 15}};
    const struct {
        ULONG direction;
        std::vector<RECTL> expected;
    } cases[] = {
        {CD_RIGHTDOWN, {{0, 0, 5, 5}, {10, 0, 15, 5}, {0, 10, 5, 15}, {10, 10, 15, 15}}},
        {CD_LEFTDOWN, {{10, 0, 15, 5}, {0, 0, 5, 5}, {10, 10, 15, 15}, {0, 10, 5, 15}}},
        {CD_RIGHTUP, {{0, 10, 5, 15}, {10, 10, 15, 15}, {0, 0, 5, 5}, {10, 0, 15, 5}}},
        {CD_LEFTUP, {{10, 10, 15, 15}, {0, 10, 5, 15}, {10, 0, 15, 5}, {0, 0, 5, 5}}},
        {CD_ANY, scrambled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        auto clip = Clip::Region(scrambled);
        // There is room for 20 rectangles, so the first batch holds the whole enumeration.
        EXPECT_EQ(Enumerate(clip.get(), c.direction, 20).batches.front(), c.expected);
    }
}

TEST(ClipEnumeration, LimitAndRefusals)
{
    auto clip = Clip::Region(Strip(45));
    // The limit is inclusive: 45 rectangles exceed 44 but are accepted with 45.
    EXPECT_EQ(CLIPOBJ_cEnumStart(clip.get(), FALSE, CT_RECTANGLES, CD_ANY, 44), 0xFFFFFFFFu);
    EXPECT_EQ(CLIPOBJ_cEnumStart(clip.get(), FALSE, CT_RECTANGLES, CD_ANY, 45), 45u);

    // Zeroed fields look like a valid DC_TRIVIAL clip, so the refusal has to come from the object
    // being unknown and not from its contents.
    CLIPOBJ foreign{};
    ULONG area[5];
    SetLastError(0);
    EXPECT_EQ(CLIPOBJ_cEnumStart(&foreign, FALSE, CT_RECTANGLES, CD_ANY, 10), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(CLIPOBJ_bEnum(&foreign, sizeof area, area));
    // Two bytes can't hold even the count.
    EXPECT_FALSE(CLIPOBJ_bEnum(clip.get(), 2, area));
    EXPECT_FALSE(CLIPOBJ_bEnum(clip.get(), sizeof area, nullptr));
}

TEST(ClipEnumeration, DriverMadeClipEnumeratesWhatTheDriverSet)
{
    CLIPOBJ* clip = EngCreateClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->iDComplexity, DC_TRIVIAL);
    // The fields change after creation, so the enumeration has to read them when it starts. Room
    // for one rectangle is enough for a single batch.
    clip->iDComplexity = DC_RECT;
    clip->rclBounds = {13, 0, 14, 40};
    const Batches got = Enumerate(clip, CD_ANY, 1);
    ASSERT_EQ(got.batches.size(), 1u);
    EXPECT_EQ(got.batches[0], (std::vector<RECTL>{{13, 0, 14, 40}}));
    EngDeleteClip(clip);
    SetLastError(0);
    // Deleting the same pointer again must be reported as an invalid parameter; the last error is
    // cleared first so that the code seen comes from this call.
    EngDeleteClip(clip);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
} // namespace qx::gdi
