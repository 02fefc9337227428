#pragma once
// The ink tables (17 x 17 x 17 nodes of K, C, M, Y bytes) and the ink-compensation tables
// of print mode 20, built from one colour model:
//
// - Ink demand per channel: c = (1 - R/255)^g, m = (1 - G/255)^g, y = (1 - B/255)^g, where
//   the exponent g > 1 holds back ink on papers that spread it.
// - Grey-component replacement: the grey component n = min(c, m, y) is printed in black,
//   K = n, and a share r = 0.8 of it is taken out of each colour: C = c - r n (and so on).
//   A grey is so carried mostly by black, and black itself prints K = 255 with a little of
//   each colour under it. Tables named by records that do not print black take a third of
//   the grey component out of the colours instead and print greys in C, M and Y.
// - Total-ink limit L: with r >= 2/3 no node needs more than two full inks (a secondary
//   such as red), so the colour inks are scaled by min(1, L / 2) and no node exceeds L.
//   A constant scale keeps every ink from growing as the colour lightens.
#include "tools/htgen/mode_table.h"
#include "tools/htgen/table.h"

namespace qx::htgen {

struct InkModel {
    double gamma;       // ink demand exponent, at least 1
    double replacement; // share of the grey component taken out of the colours
    double colourScale; // min(1, limit / 2)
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
