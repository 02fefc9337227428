#include "tools/htgen/ink_model.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace qx::htgen {
namespace {

// Papers by media column: how much they spread ink, how much they hold, and the share of
// the grey component black takes from the colour inks. A record serves media of both the
// plain and the coated column (a photo paper prints normal quality from the plain column
// and best quality from the coated one), so the two print alike. Glossy paper keeps more
// colour under black: with its colour inks unlimited, a dark blue of full cyan and magenta
// beside a nearly full black is darker than a black that gave up three quarters of its
// colour, and the blue would lighten as it darkens.
struct PaperClass {
    double gamma;
    double limit;
    double replacement;
};

PaperClass PaperOf(int column)
{
    switch (column) {
    case 0: // plain
    case 1: // coated and heavy papers
        return {1.2, 2.3, 0.75};
    case 6: // glossy photo
    case 7:
        return {1.0, 2.8, 0.5};
    default: // films and special media
        return {1.0, 1.8, 0.75};
    }
}

// A node's colour: node i of 0..16 stands for (i x 255) >> 4.
int NodeColour(int node)
{
    return (node * 255) >> 4;
}

// Inks on a 0..1 scale before the ink limit.
struct InkShares {
    double k, c, m, y;
};

// The share of the grey component n taken out of an ink that stands d above it: all of the
// paper's replacement on a grey (d = 0), falling off fast as the ink carries the colour's hue.
double Removal(double replacement, double grey, double above)
{
    const double keep = 1.0 - above;
    return replacement * grey * keep * keep * keep * keep;
}

// Without black the colour inks print the grey component whole: taking any of it out would
// lower an ink that carries a hue as the colour darkens (the magenta and yellow of a red
// falling as its cyan rises), and the colour would lighten.
InkShares SharesAt(double gamma, double replacement, bool black, int red, int green, int blue)
{
    const auto demand = [&](int channel) { return std::pow(1.0 - channel / 255.0, gamma); };
    const double c = demand(red);
    const double m = demand(green);
    const double y = demand(blue);
    if (!black)
        return {0.0, c, m, y};
    const double grey = std::min({c, m, y});
    const auto keep = [&](double ink) { return ink - Removal(replacement, grey, ink - grey); };
    return {grey, keep(c), keep(m), keep(y)};
}

template <typename Visit>
void ForEachNode(Visit&& visit)
{
    for (int r = 0; r <= 16; ++r) {
        for (int g = 0; g <= 16; ++g) {
            for (int b = 0; b <= 16; ++b)
                visit(NodeColour(r), NodeColour(g), NodeColour(b));
        }
    }
}

// The largest scale of the colour inks that keeps every node within the paper's limit.
double ColourScale(const PaperClass& paper, bool black)
{
    double scale = 1.0;
    ForEachNode([&](int red, int green, int blue) {
        const InkShares s = SharesAt(paper.gamma, paper.replacement, black, red, green, blue);
        const double colours = s.c + s.m + s.y;
        if (s.k + colours > paper.limit)
            scale = std::min(scale, (paper.limit - s.k) / colours);
    });
    return scale;
}

} // namespace

InkModel InkModelFor(const InkTableUse& use)
{
    // The same limit at every quality: a quality changes how finely a page prints, not its
    // colours.
    const PaperClass paper = PaperOf(use.column);
    return {paper.gamma, paper.replacement, ColourScale(paper, use.blackEnabled), use.blackEnabled};
}

Inks InkAt(const InkModel& model, int red, int green, int blue)
{
    const InkShares s = SharesAt(model.gamma, model.replacement, model.black, red, green, blue);
    const double scale = 255.0 * model.colourScale;
    return {ToByte(255.0 * s.k), ToByte(scale * s.c), ToByte(scale * s.m), ToByte(scale * s.y)};
}

Table InkTable(const InkTableUse& use)
{
    const InkModel model = InkModelFor(use);
    Table table{use.id, {}};
    table.bytes.reserve(17 * 17 * 17 * 4);
    ForEachNode([&](int red, int green, int blue) {
        const Inks inks = InkAt(model, red, green, blue);
        table.bytes.insert(table.bytes.end(), {inks.k, inks.c, inks.m, inks.y});
    });
    return table;
}

Tables InkTables(const ModeTable& table)
{
    // 201 and 202 belong to the library's table set though no mode record names them: normal
    // quality on plain paper with black, and on special media with composite black.
    Tables tables{InkTable({201, 1, 0, true}), InkTable({202, 1, 2, false})};
    for (const InkTableUse& use : ShippedInkTables(table))
        tables.push_back(InkTable(use));
    return tables;
}

Tables InkCompensationTables()
{
    Tables tables;
    for (uint16_t id = 850; id <= 859; ++id) {
        Table table{id, {}};
        AppendLittleEndian<uint32_t>(table.bytes, 100 + (id - 850)); // colour inks
        AppendLittleEndian<uint32_t>(table.bytes, 100);              // black
        for (const std::initializer_list<uint8_t> points : {std::initializer_list<uint8_t>{0, 85, 170, 255},
                                                            std::initializer_list<uint8_t>{0, 255}}) {
            table.bytes.push_back(static_cast<uint8_t>(points.size()));
            table.bytes.insert(table.bytes.end(), points);
        }
        tables.push_back(table);
    }
    return tables;
}

} // namespace qx::htgen
