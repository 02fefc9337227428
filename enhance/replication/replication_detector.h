#pragma once
// Recognises an image enlarged by repeating each pixel 3 to 8 times (or alternately n and
// n + 1 times) and maps rectangles to the grid of pixels it had before.
#include "enhance/stages.h"

#include <vector>

namespace qx::enhance {

class ReplicationDetector final : public ReplicationStage {
public:
    int32_t Analyze(const ImageView& image) override;
    bool IsActive() const override { return active_; }
    bool Check(const RECT& rect) const override;
    int32_t MapRect(const RECT& rect, int32_t margin, ReducedRect* result) const override;

    int32_t columnFactor() const { return d_; }
    int32_t rowFactor() const { return r_; }
    int32_t reducedColumns() const { return static_cast<int32_t>(columns_.first.size()) - 1; }
    int32_t reducedRows() const { return static_cast<int32_t>(rows_.first.size()) - 1; }

    // How cells of e (and e + s) pixels are cut from a run: `streak` counts the cells of e
    // in a row, `period` how many of them come before one of e + s.
    struct Cutter {
        int32_t e = 0;
        int32_t s = 1;
        int32_t period = 1;
        int32_t streak = 0;
        // Cells cut from a run of n that is not itself one cell.
        int32_t Split(int32_t n);
        // Cells of a run of n: one for e or e + s, else Split.
        int32_t Cells(int32_t n);
    };

private:
    // For each source pixel (and one past the end) its cell and offset in the cell; for
    // each cell (and one past the end) its first pixel.
    struct Axis {
        std::vector<int32_t> cellOf;
        std::vector<int32_t> offset;
        std::vector<int32_t> first;
        // Spreads the pixels over the cells as evenly as possible, the longer cells spaced
        // out by a running remainder.
        void Distribute(int32_t pixels, int32_t cells);
        int32_t Cell(int32_t position) const { return cellOf[position]; }
        // The pixel at that offset in the cell (at most its last), or the image's end.
        int32_t Edge(int32_t cell, int32_t offsetInCell) const;
    };

    struct Estimate {
        int32_t d = 0;
        int32_t referenceRow = 0; // from the top
    };
    Estimate EstimateFactor(const ImageView& image) const;
    int32_t Period(const ImageView& image, int32_t row, int32_t d, bool* longBase) const;
    int32_t CountColumnCells(const ImageView& image, int32_t row, Cutter cutter) const;
    int32_t CountRowCells(const ImageView& image, int32_t d, int32_t period);

    bool active_ = false;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t d_ = 0;
    int32_t r_ = 0;
    Axis columns_;
    Axis rows_;
};

class NullReplicationDetector final : public ReplicationStage {
public:
    int32_t Analyze(const ImageView&) override { return 0; }
    bool IsActive() const override { return false; }
    bool Check(const RECT&) const override { return false; }
    int32_t MapRect(const RECT&, int32_t, ReducedRect*) const override { return 0; }
};

} // namespace qx::enhance
