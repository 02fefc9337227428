/*
 * Expands letters into full print-mode records, one row per letter, appended group by group and
 * quality by quality. A row is identified only by its position, so each quality string must add
 * exactly six rows or all later rows would shift.
 */
#include "tools/capgen/print_mode_table.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace qx::capgen {
namespace {

constexpr size_t kRowsPerQuality = 6; // three first selectors times two second selectors

// Letters match exactly, case included; with duplicate kinds the first one wins.
const PrintMode& KindRecord(std::span<const capdata::PrintModeKind> kinds, char letter)
{
    const auto found = std::ranges::find(kinds, letter, &capdata::PrintModeKind::letter);
    if (found == kinds.end()) {
        throw std::runtime_error(std::string("print-mode kind '") + letter + "' is not defined");
    }
    return found->record;
}

// Spaces are separators and do not count: "abc def" adds six rows, while "abc de" adds five and
// throws.
void AppendQuality(std::vector<PrintMode>& rows, std::span<const capdata::PrintModeKind> kinds,
                   std::string_view letters)
{
    size_t added = 0;
    for (const char letter : letters) {
        if (letter == ' ') {
            continue;
        }
        rows.push_back(KindRecord(kinds, letter));
        ++added;
    }
    if (added != kRowsPerQuality) {
        throw std::runtime_error("print-mode layout \"" + std::string(letters) + "\" does not name six rows");
    }
}

} // namespace

std::vector<PrintMode> ExpandPrintModes(std::span<const capdata::PrintModeKind> kinds,
                                        std::span<const capdata::PrintModeGroupLayout> layout)
{
    std::vector<PrintMode> rows;
    for (const capdata::PrintModeGroupLayout& group : layout) {
        for (const std::string_view quality : group) {
            AppendQuality(rows, kinds, quality);
        }
    }
    return rows;
}

} // namespace qx::capgen
