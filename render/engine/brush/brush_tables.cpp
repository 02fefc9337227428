// The built-in threshold matrices and hatch masters.
#include "render/engine/brush/brush.h"

namespace qx::render {

// The matrix is stored row by row, so the threshold for row r and column c is element r * 8 + c.
// Each source line below therefore holds two matrix rows.
const ThresholdMatrix kDitherMode0 = {
    5,   231, 40,  209, 7,   214, 32,  193, 104, 46,  167, 96,  108, 49,  153, 84,
    23,  177, 14,  255, 26,  182, 16,  237, 139, 73,  121, 59,  143, 77,  125, 63,
    9,   220, 34,  198, 3,   226, 37,  203, 112, 53,  157, 88,  100, 43,  162, 92,
    29,  188, 18,  243, 21,  172, 11,  249, 148, 80,  129, 66,  134, 69,  116, 56};

const ThresholdMatrix kDitherMode1 = {
    3,   7,   29,  73,  177, 80,  23,  11,  5,   16,  56,  108, 188, 100, 37,  14,
    26,  40,  69,  143, 209, 134, 66,  53,  84,  88,  121, 162, 231, 157, 139, 104,
    182, 203, 226, 249, 255, 237, 214, 193, 77,  112, 148, 167, 243, 172, 129, 96,
    32,  46,  59,  125, 220, 153, 63,  34,  9,   18,  43,  92,  198, 116, 49,  21};

namespace {
// The planar format's green matrix is the mode-0 matrix shifted one column left, its blue
// matrix the mode-0 matrix shifted one row up.
constexpr ThresholdMatrix Shifted(const ThresholdMatrix& m, int dRow, int dColumn) {
  ThresholdMatrix out{};
  for (int r = 0; r < 8; ++r) {
    // The % 8 wraps the shift round the edge: with dColumn 1, element 7 of a row takes that row's
    // element 0.
    for (int c = 0; c < 8; ++c) out[r * 8 + c] = m[((r + dRow) % 8) * 8 + (c + dColumn) % 8];
  }
  return out;
}
}  // namespace

const std::array<ThresholdMatrix, 3> kDitherPlanar = {kDitherMode0, Shifted(kDitherMode0, 0, 1),
                                                      Shifted(kDitherMode0, 1, 0)};

bool HatchMasterBit(uint32_t index, uint32_t row, uint32_t column) {
  // C++ keeps the sign of the dividend in %, so 64 is added before the second % 64. At row 60,
  // column 20 the falling diagonal gives 20 - 60 - 24 = -64, which becomes 0 and is set.
  const auto in = [](int32_t v) { return ((v % 64) + 64) % 64 < 16; };
  const auto r = static_cast<int32_t>(row), c = static_cast<int32_t>(column);
  switch (index) {
    case 0: return row >= 24 && row <= 39;
    case 1: return column >= 24 && column <= 39;
    case 2: return in(c - r - 24);
    case 3: return in(c + r - 24);
    case 4: return HatchMasterBit(0, row, column) || HatchMasterBit(1, row, column);
    // Index 5 and anything above it give the diagonal cross.
    default: return HatchMasterBit(2, row, column) || HatchMasterBit(3, row, column);
  }
}

}  // namespace qx::render
