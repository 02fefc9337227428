#include "tools/htgen/node_selection.h"

#include <array>

namespace qx::htgen {
namespace {

constexpr int kRedStep = 17 * 17 * 4;
constexpr int kGreenStep = 17 * 4;
constexpr int kBlueStep = 4;

// Corner k is taken on an axis when the position along it reaches t(k), the 3-bit bit
// reversal of k; so corner 0 is always the far corner and eight corners sample the cell
// evenly.
constexpr std::array<int, 8> kReachedAt = {0, 4, 2, 6, 1, 5, 3, 7};

} // namespace

Table NodeSelection122()
{
    Table table{122, {}};
    for (int fr = 0; fr < 8; ++fr) {
        for (int fg = 0; fg < 8; ++fg) {
            for (int fb = 0; fb < 8; ++fb) {
                for (const int t : kReachedAt) {
                    const int offset = (fr >= t) * kRedStep + (fg >= t) * kGreenStep + (fb >= t) * kBlueStep;
                    AppendLittleEndian(table.bytes, static_cast<uint16_t>(offset));
                }
            }
        }
    }
    return table;
}

} // namespace qx::htgen
