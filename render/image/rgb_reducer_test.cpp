// The 24-bit reduction: its quick kernels give the general kernel's bytes, and the general
// kernel gives each block's truncated mean, for every block shape and way of lying in memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/image/rgb_reducer.h"

namespace qx::render {
namespace {

using Bytes = std::vector<BYTE>;

// A frame of width × height pixels in memory: upright (rows of pixels), or turned as a DIB
// column runs on a turned page, with its pixel u one stride further up or down.
struct Frame {
    // Upright, pixel u lies 3u bytes along its row; turned, it lies u strides away, and Step() is
    // negative for kTurnedBackward.
    enum Layout { kUpright, kTurnedForward, kTurnedBackward };

    Frame(int width, int height, Layout layout) : width(width), height(height), layout(layout)
    {
        // The 5 extra bytes belong to no pixel, so mixing up step and stride reads wrong values.
        // For 7 × 5 pixels an upright frame has 5 memory rows of 26 bytes, a turned one 7 memory
        // rows of 20, since width and height trade places.
        stride = 3 * (layout == kUpright ? width : height) + 5;
        bytes.resize(static_cast<size_t>(stride) * (layout == kUpright ? height : width));
        // A fixed start gives the same bytes on every run, so a failing row can be reproduced.
        uint32_t noise = 0x9E3779B9u;
        for (BYTE& b : bytes) {
            noise = noise * 1664525u + 1013904223u;
            // The high byte is taken because the low bits of such a generator repeat after short
            // periods.
            b = static_cast<BYTE>(noise >> 24);
        }
    }
    ptrdiff_t Step() const { return layout == kUpright ? 3 : (layout == kTurnedForward ? stride : -stride); }
    const BYTE* Row(int v) const
    {
        if (layout == kUpright)
            return bytes.data() + static_cast<size_t>(v) * stride;
        // Backward rows begin in the last memory row, as pixel u then moves down in address. With
        // width 7 and stride 20, row 2 starts at byte 6 + 120 = 126 and its pixel 6 lies at byte
        // 6; without the offset, pixel 1 would fall before the buffer.
        return bytes.data() + 3 * v + (layout == kTurnedBackward ? static_cast<size_t>(width - 1) * stride : 0);
    }
    int Channel(int u, int v, int c) const { return Row(v)[u * Step() + c]; }

    int width, height;
    Layout layout;
    ptrdiff_t stride = 0;
    Bytes bytes;
};

// Source extent → destination extent on both axes; the columns drawn (all when `columns` is 0)
// start `firstColumn` into the destination, their source blocks `sourceLeft` into the frame.
struct Case {
    const char* what;
    int sourceWidth, sourceHeight, destWidth, destHeight;
    int firstColumn = 0, columns = 0, sourceLeft = 0;
};

// Both kernels get the same source rows and must agree byte for byte; a mean worked out pixel by
// pixel then checks the general kernel on its own.
TEST(RgbReducer, EveryKernelGivesTheGeneralKernelsBytesAndEachBlocksMean)
{
    // Blocks over two rows or columns make Row() call GeneralRow() itself, so in the cases with
    // three rows or three or more columns only the comparison with the mean tells anything new.
    const Case cases[] = {
        {"single pixels, enlarged", 7, 5, 19, 11},
        {"single pixels, one to one", 9, 9, 9, 9},
        {"one or two columns, one row", 13, 4, 10, 9},
        {"one or two columns and rows", 13, 13, 10, 9},
        {"two columns, two rows", 20, 12, 10, 6},
        {"single columns, two rows", 6, 12, 9, 6},
        {"one or two columns, three rows", 13, 10, 10, 3},
        {"three or more columns", 31, 7, 9, 5},
        {"clipped: the middle columns of a slight reduction", 27, 9, 20, 7, 4, 9, 3},
        {"clipped: enlarged from a source column on", 8, 6, 21, 9, 5, 11, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int drawn = c.columns != 0 ? c.columns : c.destWidth;
        std::vector<SourceBlock> columns;
        for (int i = c.firstColumn; i < c.firstColumn + drawn; ++i) {
            // Blocks come from the index in the whole destination, so clipping does not shift
            // them: in the 27 to 20 case column 4 starts at 4 × 27 / 20 = 5, then 3 further into
            // the frame, at 8.
            columns.push_back(SourceBlockOf(i, c.sourceWidth, c.destWidth));
            columns.back().first += c.sourceLeft;
        }
        for (const Frame::Layout layout : {Frame::kUpright, Frame::kTurnedForward, Frame::kTurnedBackward}) {
            SCOPED_TRACE(layout);
            const Frame frame(c.sourceLeft + c.sourceWidth, c.sourceHeight, layout);
            // One reducer serves every row of the case, so sums left over from an earlier row
            // would show up as a mismatch.
            RgbReducer reducer(columns, frame.Step());
            for (int y = 0; y < c.destHeight; ++y) {
                const SourceBlock block = SourceBlockOf(y, c.sourceHeight, c.destHeight);
                std::vector<const BYTE*> rows;
                for (int v = block.first; v < block.first + block.count; ++v)
                    rows.push_back(frame.Row(v));
                // Each vector holds the red, green and blue planes back to back, n bytes each, so
                // one comparison covers all three channels.
                Bytes quick(3 * columns.size()), general(quick.size()), mean(quick.size());
                const auto n = static_cast<ptrdiff_t>(columns.size());
                reducer.Row(rows, {quick.data(), quick.data() + n, quick.data() + 2 * n});
                reducer.GeneralRow(rows, {general.data(), general.data() + n, general.data() + 2 * n});
                ASSERT_EQ(quick, general) << "row " << y;
                for (size_t i = 0; i < columns.size(); ++i)
                    for (int plane = 0; plane < 3; ++plane) {
                        int sum = 0;
                        // Planes run red, green, blue but pixel bytes blue, green, red, hence 2 -
                        // plane: plane 0 reads byte 2.
                        for (int v = block.first; v < block.first + block.count; ++v)
                            for (int u = columns[i].first; u < columns[i].first + columns[i].count; ++u)
                                sum += frame.Channel(u, v, 2 - plane);
                        // Integer division drops the fraction as the kernels do: 10, 11, 11 and 11
                        // sum to 43, and 43 / 4 gives 10.
                        mean[plane * columns.size() + i] = static_cast<BYTE>(sum / (block.count * columns[i].count));
                    }
                ASSERT_EQ(general, mean) << "row " << y;
            }
        }
    }
}

TEST(RgbReducer, SourceBlocksCoverTheSourceOnceWhenReducedAndRepeatWhenEnlarged)
{
    // From 5 to 3 the blocks start at 0, 5 / 3 = 1 and 10 / 3 = 3, and each ends where the next
    // begins, so the counts 1, 2 and 2 add up to 5. From 3 to 7 every count is 1 and the starts
    // repeat.
    const struct {
        int sourceExtent, destExtent;
        std::vector<int> firsts, counts;
    } cases[] = {
        {5, 3, {0, 1, 3}, {1, 2, 2}},
        {4, 2, {0, 2}, {2, 2}},
        {3, 7, {0, 0, 0, 1, 1, 2, 2}, {1, 1, 1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        std::vector<int> firsts, counts;
        for (int i = 0; i < c.destExtent; ++i) {
            firsts.push_back(SourceBlockOf(i, c.sourceExtent, c.destExtent).first);
            counts.push_back(SourceBlockOf(i, c.sourceExtent, c.destExtent).count);
        }
        EXPECT_EQ(firsts, c.firsts) << c.sourceExtent << " → " << c.destExtent;
        EXPECT_EQ(counts, c.counts) << c.sourceExtent << " → " << c.destExtent;
    }
}

} // namespace
} // namespace qx::render
