#pragma once
// The ink tables (17 x 17 x 17 nodes of K, C, M, Y bytes) and the ink-compensation tables
// of print mode 20, built from one colour model:
//
// - Ink demand per channel: c = (1 - R/255)^g, m = (1 - G/255)^g, y = (1 - B/255)^g, where
//   the exponent g > 1 holds back ink on papers that spread it.
// - Grey-component replacement: the grey component n = min(c, m, y) is printed in black,
//   K = n, and a share r of it is taken out of each colour: C = c - r n (and so on). With
//   r >= 2/3 a grey is carried mostly by black, and black itself prints K = 255 with a
//   little of each colour under it.
// - Total-ink limit L: where K + C + M + Y exceeds L, the colour inks are scaled down
//   together until the sum is L.
// - Tables named by records that do not print black carry greys in C, M and Y alone.
#include "tools/htgen/mode_table.h"
#include "tools/htgen/table.h"

namespace qx::htgen {

struct InkModel {
    double gamma;       // ink demand exponent
    double replacement; // share of the grey component taken out of the colours
    double limit;       // total ink, 1.0 = one full ink
    bool black;
};

// The model of a table from the media column and quality of the record that names it.
InkModel InkModelFor(const InkTableUse& use);

struct Inks {
    uint8_t k, c, m, y;
};
Inks InkAt(const InkModel& model, int red, int green, int blue);

Table InkTable(const InkTableUse& use);
Tables InkTables(const ModeTable& table);

// Print mode 20's ink compensation, 850-859: the nominal calibration values of the colour
// inks and of black, then the counted level points of the colour inks and of black.
Tables InkCompensationTables();

} // namespace qx::htgen
