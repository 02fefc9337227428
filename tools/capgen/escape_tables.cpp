/*
 * Merges two snippet lists into one array indexed by row, then walks that array to emit the offset
 * table and the blob together, so blob order depends on row numbers and not on list order.
 */
#include "tools/capgen/escape_tables.h"

#include <array>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qx::capgen {
namespace {

using SnippetRows = std::array<std::optional<std::string_view>, kEscapeRowCount>;

void PlaceSnippets(SnippetRows& rows, std::span<const capdata::EscapeSnippet> snippets)
{
    for (const capdata::EscapeSnippet& snippet : snippets) {
        if (snippet.row >= rows.size()) {
            throw std::runtime_error("escape row " + std::to_string(snippet.row) + " is outside the table");
        }
        if (rows[snippet.row]) {
            throw std::runtime_error("escape row " + std::to_string(snippet.row) + " is given twice");
        }
        rows[snippet.row] = snippet.bytes;
    }
}

} // namespace

EscapeTables BuildEscapeTables(std::span<const capdata::EscapeSnippet> shared,
                               std::span<const capdata::EscapeSnippet> model)
{
    SnippetRows snippets;
    PlaceSnippets(snippets, shared);
    // Goes into the array the shared snippets already occupy, so a model cannot override a shared
    // row; the clash throws.
    PlaceSnippets(snippets, model);

    constexpr size_t kMaxBlob = std::numeric_limits<WORD>::max();
    EscapeTables tables;
    for (const std::optional<std::string_view>& snippet : snippets) {
        // An unset row still gets an entry, with length 0 at the current end of the blob, which
        // keeps table index equal to row number.
        const std::string_view bytes = snippet.value_or(std::string_view{});
        if (tables.blob.size() + bytes.size() > kMaxBlob) {
            throw std::runtime_error("escape blob exceeds 16-bit offsets");
        }
        tables.rows.push_back({static_cast<WORD>(tables.blob.size()), static_cast<WORD>(bytes.size())});
        tables.blob.insert(tables.blob.end(), bytes.begin(), bytes.end());
    }
    return tables;
}

} // namespace qx::capgen
