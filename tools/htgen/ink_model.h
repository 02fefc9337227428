#pragma once
// The ink tables (17 x 17 x 17 nodes of K, C, M, Y bytes) and the ink-compensation tables
// of print mode 20, built from one colour model:
//
// - Ink demand per channel: c = (1 - R/255)^g, m = (1 - G/255)^g, y = (1 - B/255)^g, where
//   the exponent g > 1 holds back ink on papers that spread it.
// - Grey-component replacement weighted by chroma: the grey component n = min(c, m, y) is
//   printed in black, K = n, and each colour ink x gives up u = r n (1 - d)^4 of it, where r
//   is the paper's replacement share and d = x - n is how far that ink stands above the grey,
//   its part of the colour's chroma: C = c - u(c - n) (and so on). A grey (d = 0) keeps
//   1 - r of n in each colour and is carried mostly by black; an ink that carries the hue of
//   a dark saturated colour keeps nearly all of it, so the colour darkens as its input
//   darkens. (Taking the same share out of every ink, weighted by the colour's chroma alone,
//   strips the two dark inks of a dark blue while black is still partial, and it prints
//   lighter than a brighter blue.) No colour ink falls as its own channel darkens.
//   Tables named by records that do not print black print the grey component whole in C, M
//   and Y: no ink falls as the colour darkens.
// - Total-ink limit L: one scale for the colour inks of a table, the largest that keeps
//   every node's K + C + M + Y within L. A constant scale keeps every ink from growing as
//   the colour lightens.
#include "tools/htgen/mode_table.h"
#include "tools/htgen/table.h"

namespace qx::htgen {

struct InkModel {
    double gamma;       // ink demand exponent, at least 1
    double replacement; // share of the grey component black takes from the colour inks
    double colourScale; // the table's scale of the colour inks under the ink limit
    bool black;
};

// The model of a table from the media column of the record that names it.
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
