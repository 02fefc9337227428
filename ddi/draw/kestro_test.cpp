/*
 * Runs whole images through the row buffer and checks which pixels change, then tests the
 * distance, the average and the threshold on their own. Uniform builds a flat image, Filter pushes
 * it row by row, and the tests compare the same buffer afterwards, because the filtering happens
 * in place.
 */
#include "ddi/draw/kestro.h"

#include <gtest/gtest.h>

#include <vector>

namespace ddi::draw {
namespace {

std::vector<BYTE> Uniform(int width, int rows, BYTE b, BYTE g, BYTE r)
{
    std::vector<BYTE> bits(3 * width * rows);
    for (size_t i = 0; i < bits.size(); i += 3) {
        bits[i] = b;
        bits[i + 1] = g;
        bits[i + 2] = r;
    }
    return bits;
}

void Filter(std::vector<BYTE>& bits, int width, int rows, LONG threshold)
{
    KestroRowBuffer buffer(width, 0, threshold);
    for (int y = 0; y < rows; ++y)
        buffer.PushRow(bits.data() + 3 * width * y);
}

TEST(Kestro, ThresholdZeroAndWhiteLeaveEveryPixel)
{
    std::vector<BYTE> bits = Uniform(16, 8, 0x81, 0x80, 0x80);
    // Byte 5 is the red of pixel 1, so the image also has an edge that must survive.
    bits[5] = 0x90;
    const std::vector<BYTE> original = bits;
    Filter(bits, 16, 8, 0);
    EXPECT_EQ(bits, original);
    std::vector<BYTE> white = Uniform(16, 8, 0xFF, 0xFF, 0xFF);
    Filter(white, 16, 8, 200);
    EXPECT_EQ(white, Uniform(16, 8, 0xFF, 0xFF, 0xFF));
}

TEST(Kestro, UniformGreyKeepsRedAndGreenAndEvensBlue)
{
    std::vector<BYTE> bits = Uniform(16, 8, 0x81, 0x80, 0x80);
    Filter(bits, 16, 8, 40);
    int merged = 0;
    for (size_t i = 0; i < bits.size(); i += 3) {
        EXPECT_EQ(bits[i + 1], 0x80);
        EXPECT_EQ(bits[i + 2], 0x80);
        EXPECT_TRUE(bits[i] == 0x80 || bits[i] == 0x81);
        // An average comes out with blue's lowest bit cleared, so 0x80 marks a pixel that was
        // merged and 0x81 one left alone.
        merged += bits[i] == 0x80;
    }
    EXPECT_GT(merged, 16 * 8 / 2);
}

TEST(Kestro, LastRowsOfAnUnfinishedGroupStayAsTheyAre)
{
    std::vector<BYTE> bits = Uniform(16, 10, 0x41, 0x40, 0x40);
    Filter(bits, 16, 10, 40);
    const std::vector<BYTE> tail(bits.begin() + 3 * 16 * 8, bits.end());
    EXPECT_EQ(tail, Uniform(16, 2, 0x41, 0x40, 0x40));
    EXPECT_EQ(bits[3 * (16 * 7 + 10)], 0x40); // the second group pairs from column 5 on
}

TEST(Kestro, DistanceAverageAndSetup)
{
    EXPECT_EQ(KestroDistance(0x102030, 0x102030), 0);
    EXPECT_EQ(KestroDistance(0x100000, 0x000000), 6);
    EXPECT_EQ(KestroAverage(0x010101, 0x020202, false), 0x020202u);
    // The exact mean is 1.5 in each channel: red and green round down to 1, and blue also loses
    // its lowest bit and ends at 0.
    EXPECT_EQ(KestroAverage(0x010101, 0x020202, true), 0x010100u);
    KestroFilter filter;
    std::vector<BYTE> bits(4 * 100 * 3);
    EXPECT_EQ(filter.Setup(100, 4, bits.data(), 100, 4, 71, 71, 100000, 0, 0), 0);
    EXPECT_EQ(filter.Setup(100, 100, bits.data(), 100, 100, 100, 100, 10000, 0, 0), 10);
    EXPECT_EQ(filter.Setup(100, 100, bits.data(), 100, 100, 100, 100, 4000, 0, 0), 0);
}

} // namespace
} // namespace ddi::draw
