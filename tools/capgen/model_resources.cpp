/*
 * Turns one model's tables into a list of byte resources, led by a header that records a count and
 * a byte size for each table. The print modes and the escape tables are computed first; the others
 * are taken from the model as they stand. Rows are written as their memory image, and the header
 * is filled while the tables are added, so its sizes come from the bytes actually produced.
 */
#include "tools/capgen/model_resources.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "tools/capgen/escape_tables.h"
#include "tools/capgen/print_mode_table.h"

namespace qx::capgen {
namespace {

template <typename Row>
Bytes SerialiseRows(std::span<const Row> rows)
{
    Bytes bytes;
    for (const Row& row : rows) {
        AppendRecord(bytes, row);
    }
    return bytes;
}

// Both limits are checked before the casts, so neither number is truncated. An empty table throws
// too, so a model must supply at least one row for each table.
CAPTABLESIZE TableSize(WORD subId, size_t count, size_t byteSize)
{
    constexpr size_t kMax = std::numeric_limits<WORD>::max();
    if (count == 0 || byteSize == 0) {
        throw std::runtime_error("capability table " + std::to_string(subId) + " is empty");
    }
    if (count > kMax || byteSize > kMax) {
        throw std::runtime_error("capability table " + std::to_string(subId) + " is too large for its header");
    }
    return {static_cast<WORD>(count), static_cast<WORD>(byteSize)};
}

// Adds one table and returns the header pair that announces it.
template <typename Row>
CAPTABLESIZE AddRows(std::vector<TableResource>& tables, WORD subId, std::span<const Row> rows)
{
    tables.push_back({subId, SerialiseRows(rows)});
    // Measured after the append, because tables.back() has to be the table just added.
    return TableSize(subId, rows.size(), tables.back().bytes.size());
}

} // namespace

std::vector<TableResource> SerialiseModel(const capdata::ModelTables& model)
{
    const std::vector<PrintMode> printModes = ExpandPrintModes(model.printModeKinds, model.printModeLayout);
    const EscapeTables escapes = BuildEscapeTables(model.escapes, model.modelEscapes);

    std::vector<TableResource> tables;
    CAPHEADER header{};
    header.wVersion = kCapFormatVersion;
    header.wHeaderSize = sizeof(CAPHEADER);
    header.deviceInfo = AddRows(tables, kCapSubDeviceInfo, std::span(&model.device, 1));
    header.printModes = AddRows(tables, kCapSubPrintModes, std::span<const PrintMode>(printModes));
    header.media = AddRows(tables, kCapSubMedia, model.media);
    header.papers = AddRows(tables, kCapSubPapers, model.papers);
    header.uiSettings = AddRows(tables, kCapSubUISettings, std::span(&model.uiSettings, 1));
    header.escapeTable = AddRows(tables, kCapSubEscapeTable, std::span<const EscapeEntry>(escapes.rows));
    tables.push_back({kCapSubEscapeBlob, escapes.blob});
    // The blob has no rows, so it is announced as a single item with its length in bytes.
    header.escapeBlob = TableSize(kCapSubEscapeBlob, 1, escapes.blob.size());
    header.hackerMenu = AddRows(tables, kCapSubHackerMenu, model.hackerMenu);
    header.trayPaperSizes = AddRows(tables, kCapSubTrayPaperSizes, model.trayPaperSizes);
    header.trayPaperTypes = AddRows(tables, kCapSubTrayPaperTypes, model.trayPaperTypes);
    header.binaryResources = AddRows(tables, kCapSubBinaryResources, model.binaryResources);

    // The header is built last, once its sizes are known, but has to stand first in the list.
    tables.insert(tables.begin(), {kCapSubHeader, {}});
    AppendRecord(tables.front().bytes, header);
    return tables;
}

} // namespace qx::capgen
