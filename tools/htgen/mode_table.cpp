#include "tools/htgen/mode_table.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace qx::htgen {
namespace {

constexpr int kInkIdByte = 0;
constexpr int kBlackEnableByte = 3;
constexpr int kMethodByte = 4;
constexpr int kBlackRecordByte = 5;
constexpr int kColourRecordByte = 6;

constexpr uint8_t kPairedDiffusion = 5;
constexpr uint8_t kModulatedDiffusion = 9;

// Four-level diffusion records (id - 700): remainders in units of the record's own steps
// for paired diffusion, in 255ths of a level for threshold-modulated diffusion, which
// takes 255 off the error for every raised dot.
constexpr uint8_t kFourLevelRecord = 3;
constexpr uint8_t kFourLevelRaisedStepRecord = 5;

// A record as hex bytes, or "-" for an empty record (refused by the library).
using RowText = std::array<std::array<std::string_view, kModeQualities>, kModeColumns>; // [column][quality]

// Print mode 21, row 9.
constexpr RowText kRow9 = {{
    {"57 03 00 01 09 01 04 00 00", "56 03 00 01 05 01 03 00 00", "55 01 00 01 00 00 00 00 00"},
    {"59 05 00 01 09 01 04 00 00", "58 05 00 01 05 01 03 00 00", "-"},
    {"-", "-", "-"},
    {"5b 00 00 00 09 01 07 00 00", "5a 00 00 00 05 01 03 00 00", "-"},
    {"-", "-", "-"},
    {"62 00 00 00 09 01 07 00 00", "61 00 00 00 05 01 03 00 00", "-"},
    {"5d 09 00 01 09 01 04 00 00", "5c 09 00 01 05 01 03 00 00", "-"},
    {"60 09 00 01 09 01 04 00 00", "5f 09 00 01 05 01 03 00 00", "5e 09 00 01 05 01 03 00 00"},
}};

// Print mode 22, row 10.
constexpr RowText kRow10 = {{
    {"1b 03 00 01 06 01 0a 00 00", "1a 03 00 01 05 01 03 00 00", "19 01 00 01 00 00 00 00 00"},
    {"1d 05 00 01 09 01 0b 00 00", "1c 05 00 01 05 01 01 00 00", "-"},
    {"23 00 00 00 09 01 0b 00 00", "22 00 00 00 05 01 01 00 00", "-"},
    {"1f 00 00 00 09 01 0d 00 00", "1e 00 00 00 05 01 0c 00 00", "27 00 00 00 09 01 0e 00 00"},
    {"18 00 00 00 09 01 0d 00 00", "20 00 00 00 05 01 0c 00 00", "27 00 00 00 09 01 0e 00 00"},
    {"21 00 00 00 09 01 0d 00 00", "20 00 00 00 05 01 0c 00 00", "27 00 00 00 09 01 0e 00 00"},
    {"26 09 00 01 09 01 0b 00 00", "25 09 00 01 05 01 01 00 00", "24 09 00 01 05 01 03 00 00"},
    {"26 09 00 01 09 01 0b 00 00", "25 09 00 01 05 01 01 00 00", "24 09 00 01 05 01 03 00 00"},
}};

ModeRecord ParseRecord(std::string_view text)
{
    ModeRecord record{};
    if (text == "-")
        return record;
    std::istringstream in{std::string(text)};
    for (uint8_t& byte : record) {
        unsigned value = 0;
        if (!(in >> std::hex >> value) || value > 0xFF)
            throw std::invalid_argument("bad mode record text");
        byte = static_cast<uint8_t>(value);
    }
    return record;
}

ModeRow ParseRow(const RowText& text)
{
    ModeRow row{};
    for (int column = 0; column < kModeColumns; ++column) {
        for (int quality = 0; quality < kModeQualities; ++quality)
            row[quality][column] = ParseRecord(text[column][quality]);
    }
    return row;
}

bool IsEmpty(const ModeRecord& record)
{
    return record[kInkIdByte] == 0;
}

// Row 8, print mode 20, the mode both printers use: row 9's records, its empty quality-2
// records of media columns 1, 3 and 5 filled with that column's quality-1 record, and ink
// tables 350 to 366 of its own, numbered in table order (quality, then column). Every
// diffused plane takes a four-level record on its method's scale, so that an ink value
// prints the same coverage at every quality; the library gives a two-level black plane the
// two-level record.
ModeRow PrintMode20Row(const ModeRow& row9)
{
    ModeRow row = row9;
    for (const int column : {1, 3, 5})
        row[2][column] = row9[1][column];
    for (auto& quality : row) {
        for (ModeRecord& record : quality) {
            const uint8_t method = record[kMethodByte];
            if (IsEmpty(record) || (method != kPairedDiffusion && method != kModulatedDiffusion))
                continue;
            const uint8_t fourLevel = method == kModulatedDiffusion ? kFourLevelRaisedStepRecord : kFourLevelRecord;
            record[kColourRecordByte] = fourLevel;
            if (record[kBlackEnableByte] != 0)
                record[kBlackRecordByte] = fourLevel;
        }
    }
    uint8_t nextInk = 150;
    for (auto& quality : row) {
        for (ModeRecord& record : quality) {
            if (!IsEmpty(record))
                record[kInkIdByte] = nextInk++;
        }
    }
    if (nextInk != 167)
        throw std::logic_error("print mode 20 must name ink tables 350 to 366");
    return row;
}

// Rows the shipped ink tables do not serve (they name tables 240-277, which are not
// built): one method per quality, the same record in every media column.
struct UnshippedRow {
    int row;
    std::array<uint8_t, kModeQualities> methods;
};
constexpr UnshippedRow kUnshippedRows[] = {
    {0, {1, 1, 0}}, // print modes 6, 7
    {1, {4, 4, 0}}, // 10
    {2, {6, 5, 0}}, // 12
    {3, {9, 5, 0}}, // 8
    {4, {1, 5, 0}}, // 11
    {5, {9, 5, 0}}, // 9, 13
    {6, {6, 4, 0}}, // 17, 19
    {7, {7, 7, 7}}, // 18
};

ModeRow UnshippedModeRow(const UnshippedRow& rule)
{
    ModeRow row{};
    for (int quality = 0; quality < kModeQualities; ++quality) {
        const uint8_t method = rule.methods[quality];
        const uint8_t colourRecord = method == 9 ? 4 : 3;
        const ModeRecord record = {static_cast<uint8_t>(40 + 5 * rule.row + quality), 3, 0, 1, method, 1, colourRecord,
                                   0, 0};
        row[quality].fill(record);
    }
    return row;
}

} // namespace

ModeTable BuildModeTable()
{
    ModeTable table{};
    for (const UnshippedRow& rule : kUnshippedRows)
        table[rule.row] = UnshippedModeRow(rule);
    table[9] = ParseRow(kRow9);
    table[10] = ParseRow(kRow10);
    table[8] = PrintMode20Row(table[9]);
    return table; // row 11 is never selected and stays empty
}

Table ModeTable900(const ModeTable& table)
{
    Table out{900, {}};
    for (const ModeRow& row : table) {
        for (const auto& quality : row) {
            for (const ModeRecord& record : quality)
                out.bytes.insert(out.bytes.end(), record.begin(), record.end());
        }
    }
    return out;
}

std::vector<InkTableUse> ShippedInkTables(const ModeTable& table)
{
    std::map<uint16_t, InkTableUse> uses;
    for (const int rowIndex : {8, 9, 10}) {
        for (int quality = 0; quality < kModeQualities; ++quality) {
            for (int column = 0; column < kModeColumns; ++column) {
                const ModeRecord& record = table[rowIndex][quality][column];
                if (IsEmpty(record))
                    continue;
                const InkTableUse use{static_cast<uint16_t>(200 + record[kInkIdByte]), quality, column,
                                      record[kBlackEnableByte] != 0};
                const auto [it, added] = uses.emplace(use.id, use);
                if (!added && it->second.blackEnabled != use.blackEnabled)
                    throw std::logic_error("an ink table is named with and without black");
            }
        }
    }
    std::vector<InkTableUse> result;
    for (const auto& [id, use] : uses)
        result.push_back(use);
    return result;
}

} // namespace qx::htgen
