#pragma once
// The Kestro filter: within each group of four rows it gives runs of neighbouring pixels of
// close colours their average, in blocks from 2 up to 32 pixels, so that flat areas halftone
// evenly while edges and highlights stay as they were.
#include <array>
#include <vector>

#include "platform/win/types.h"

namespace ddi::draw {

class KestroRowBuffer {
public:
    KestroRowBuffer(LONG width, LONG ignored, LONG threshold);

    // Takes one row of 24-bit pixels (blue, green, red); after every fourth row the group is
    // filtered and its four rows are written back in place. Rows of a last group of fewer
    // than four are left alone.
    void PushRow(BYTE* row);

private:
    enum : BYTE { kNone, kPair, kSquare, kSquarePart, kWide, kWidePart };
    enum : BYTE { kRowNone, kRowPair, kRowPairPart, kRowQuad, kRowQuadPart };
    enum : BYTE { kGroupNone, kColumn, kTall, kTallPart, kCross, kCrossPart, kBlock, kBlockPart, kWideBlock, kWideBlockPart };

    struct PairCodes {
        std::vector<BYTE> vertical;
        std::vector<DWORD> verticalColour;
        std::vector<BYTE> rows[2];
        std::vector<DWORD> rowColour[2];
    };

    void PairPass(int pair);
    void TryRowPairs(int pair, int r, LONG i, LONG k);
    void FourRowPass();
    void WriteBack();
    void Clear();

    LONG width_;
    LONG threshold_;
    std::array<std::vector<DWORD>, 4> rows_;
    std::array<BYTE*, 4> sources_{};
    std::array<PairCodes, 2> pairs_;
    std::vector<BYTE> group_;
    std::vector<DWORD> groupColour_;
    int held_ = 0;
    int phase_ = 0;
};

// The distance of two colours (0x00RRGGBB), blue's lowest bit cleared.
LONG KestroDistance(DWORD a, DWORD b);
// Their average; `roundDown` chooses the rounding.
DWORD KestroAverage(DWORD a, DWORD b, bool roundDown);

// The filter behind the exported factory.
class KestroFilter {
public:
    virtual ~KestroFilter() = default;
    // Returns the threshold for the image's print scale.
    virtual LONG Setup(LONG width, LONG height, BYTE* bits, LONG srcWidth, LONG srcHeight, WORD dstWidth,
                       WORD dstHeight, LONG slope, LONG offset, LONG ignored);
    virtual void FilterRows(LONG x0, LONG y0, LONG x1, LONG y1);

private:
    LONG stride_ = 0;
    LONG height_ = 0;
    BYTE* bits_ = nullptr;
    LONG threshold_ = 0;
};

} // namespace ddi::draw

extern "C" ddi::draw::KestroFilter* KestroCreate();
