#include "tools/htgen/ink_model.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace qx::htgen {
namespace {

// Papers by media column: how much they spread ink and how much they hold.
struct PaperClass {
    double gamma;
    double limit;
};

PaperClass PaperOf(int column)
{
    switch (column) {
    case 0: // plain
        return {1.2, 2.3};
    case 1: // coated and heavy papers
        return {1.1, 2.5};
    case 6: // glossy photo
    case 7:
        return {1.0, 2.8};
    default: // films and special media
        return {1.0, 1.8};
    }
}

constexpr double kDraftLimitCut = 0.3;
constexpr double kReplacement = 0.8;
constexpr double kReplacementWithoutBlack = 1.0 / 3.0;
// With these replacements the heaviest node carries two full inks.
constexpr double kHeaviestNode = 2.0;

// A node's colour: node i of 0..16 stands for (i x 255) >> 4.
int NodeColour(int node)
{
    return (node * 255) >> 4;
}

} // namespace

InkModel InkModelFor(const InkTableUse& use)
{
    const PaperClass paper = PaperOf(use.column);
    const double limit = use.quality == 0 ? paper.limit - kDraftLimitCut : paper.limit;
    return {paper.gamma, use.blackEnabled ? kReplacement : kReplacementWithoutBlack,
            std::min(1.0, limit / kHeaviestNode), use.blackEnabled};
}

Inks InkAt(const InkModel& model, int red, int green, int blue)
{
    const auto demand = [&](int channel) { return std::pow(1.0 - channel / 255.0, model.gamma); };
    const double c = demand(red);
    const double m = demand(green);
    const double y = demand(blue);
    const double grey = std::min({c, m, y});
    const double removed = model.replacement * grey;
    const double scale = 255.0 * model.colourScale;
    return {ToByte(model.black ? 255.0 * grey : 0.0), ToByte(scale * (c - removed)), ToByte(scale * (m - removed)),
            ToByte(scale * (y - removed))};
}

Table InkTable(const InkTableUse& use)
{
    const InkModel model = InkModelFor(use);
    Table table{use.id, {}};
    table.bytes.reserve(17 * 17 * 17 * 4);
    for (int r = 0; r <= 16; ++r) {
        for (int g = 0; g <= 16; ++g) {
            for (int b = 0; b <= 16; ++b) {
                const Inks inks = InkAt(model, NodeColour(r), NodeColour(g), NodeColour(b));
                table.bytes.insert(table.bytes.end(), {inks.k, inks.c, inks.m, inks.y});
            }
        }
    }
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
