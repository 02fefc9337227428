// The generated table resources: ids, sizes, every value the tables are known by, and the
// shapes of the rest.
#include "halftone/il_resources.h"
#include "halftone/test_host.h"

#include "platform/module/resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <span>
#include <sstream>
#include <vector>

namespace qx::halftone::test {
namespace {

using Bytes = std::span<const uint8_t>;

// Walks the generated entries and matches type as well as id. The span views the resource's own
// bytes without a copy. An absent id gives an empty span, which the checks for missing tables rely
// on.
Bytes Table(uint16_t id)
{
    for (size_t i = 0; i < kHalftoneResources.entryCount; ++i) {
        const QxResourceEntry& e = kHalftoneResources.entries[i];
        if (e.type.id == kILResourceType && e.id.id == id)
            return {e.data, e.size};
    }
    return {};
}

// The index counts 16-bit values, not bytes: index 256 reads bytes 512 and 513. The copy works at
// any alignment, takes the host's byte order and does not check the span's end.
int16_t S16(Bytes b, size_t index)
{
    int16_t v;
    std::memcpy(&v, b.data() + 2 * index, 2);
    return v;
}

uint16_t U16(Bytes b, size_t index)
{
    uint16_t v;
    std::memcpy(&v, b.data() + 2 * index, 2);
    return v;
}

std::vector<uint8_t> Hex(const char* text)
{
    std::vector<uint8_t> bytes;
    // Each number is read as unsigned because a stream would take a uint8_t as a single character;
    // "1b 03" gives the bytes 0x1b and 0x03.
    std::istringstream in(text);
    unsigned v;
    while (in >> std::hex >> v)
        bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}

TEST(TableResources, EveryTableHasItsSize)
{
    // Tables 100, 102, 103 and 105 are a five-byte header and a matrix: 517 is 5 + 8 * 64, 16389
    // is 5 + 128 * 128 and 4805 is 5 + 40 * 120.
    std::map<uint16_t, size_t> sizes = {
        {100, 517}, {102, 16389}, {103, 4805}, {105, 517}, {121, 1564}, {122, 8192}, {124, 1024}, {125, 512},
        {126, 16384}, {140, 20}, {900, 2592}, {995, 2}, {996, 12},
    };
    for (uint16_t id : {150, 151, 152, 160, 161, 162})
        sizes[id] = 256;
    for (uint16_t id = 600; id <= 604; ++id)
        sizes[id] = 256;
    for (uint16_t id = 650; id <= 665; ++id)
        sizes[id] = 256;
    for (uint16_t id = 701; id <= 712; ++id)
        sizes[id] = 1024 + 28;
    // The long form doubles the 256 entries from four bytes to eight and keeps the same 28 bytes
    // after them.
    sizes[713] = sizes[714] = 2048 + 28;
    for (uint16_t id = 800; id <= 802; ++id)
        sizes[id] = 1024;
    // 19652 is 17 * 17 * 17 * 4, in step with the offsets 1156, 68 and 4 expected of table 122
    // below.
    sizes[201] = sizes[202] = 19652;
    for (uint16_t id = 224; id <= 239; ++id)
        sizes[id] = 19652;
    for (uint16_t id = 285; id <= 298; ++id)
        sizes[id] = 19652;
    for (uint16_t id = 350; id <= 366; ++id)
        sizes[id] = 19652;
    for (const auto& [id, size] : sizes)
        EXPECT_EQ(Table(id).size(), size) << "table " << id;
    // Several of these ids sit right beside a range above, such as 349 and 367 around 350 to 366,
    // so a range generated one too long fails here.
    for (uint16_t absent : {101, 104, 120, 123, 200, 210, 240, 299, 349, 367})
        EXPECT_TRUE(Table(absent).empty()) << "table " << absent;
}

TEST(TableResources, TheModuleServesTheseBytes)
{
    Library library;
    for (size_t i = 0; i < kHalftoneResources.entryCount; ++i) {
        const QxResourceEntry& e = kHalftoneResources.entries[i];
        const HRSRC found = FindResourceW(library.module(), MAKEINTRESOURCEW(e.id.id), MAKEINTRESOURCEW(300));
        // Stops the test on a miss, before a null handle reaches the size and content checks.
        ASSERT_NE(found, nullptr) << e.id.id;
        EXPECT_EQ(SizeofResource(library.module(), found), e.size);
        EXPECT_EQ(std::memcmp(LockResource(LoadResource(library.module(), found)), e.data, e.size), 0);
    }
}

TEST(TableResources, DitherMatricesAreTheBayerAndClusterMatrices)
{
    const Bytes m100 = Table(100);
    EXPECT_EQ(std::vector<uint8_t>(m100.begin(), m100.begin() + 5), (std::vector<uint8_t>{7, 64, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(m100.begin() + 5, m100.begin() + 13),
              (std::vector<uint8_t>{2, 130, 34, 162, 10, 138, 42, 170}));
    std::vector<uint8_t> sorted;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(m100[5 + y * 64 + x], m100[5 + y * 64 + x % 8]);
        sorted.insert(sorted.end(), m100.begin() + 5 + y * 64, m100.begin() + 13 + y * 64);
    }
    std::sort(sorted.begin(), sorted.end());
    // Sorted, the 8 by 8 tile must read 2, 6, 10 and on to 4 * 63 + 2 = 254, so each of the 64
    // thresholds occurs exactly once.
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(sorted[i], 4 * i + 2);

    const Bytes m105 = Table(105);
    const std::vector<uint8_t> cluster = {
        109, 93,  101, 125, 149, 165, 157, 133, 37,  29,  21,  77,  221, 229, 237, 181,
        45,  5,   13,  85,  213, 253, 245, 173, 69,  53,  61,  117, 189, 205, 197, 141,
        145, 161, 153, 129, 105, 89,  97,  121, 217, 225, 233, 177, 33,  25,  17,  73,
        209, 249, 241, 169, 41,  1,   9,   81,  185, 201, 193, 137, 65,  49,  57,  113,
    };
    EXPECT_EQ(std::vector<uint8_t>(m105.begin(), m105.begin() + 5), (std::vector<uint8_t>{7, 64, 0, 0, 0}));
    for (int y = 0; y < 8; ++y) {
        // The tile lists its rows one after another, eight values each: at y = 1, x = 9 the column
        // folds to 1 and the expected value is cluster[9], which is 29.
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(m105[5 + y * 64 + x], cluster[y * 8 + x % 8]) << x << "," << y;
    }
}

TEST(TableResources, DiffusionMatricesHaveTheirHeadersAndThresholds)
{
    const Bytes m102 = Table(102);
    // The first header byte is the number of rows less one and the second is the row length: 127
    // and 128 here, 39 and 120 for table 103, 7 and 64 for tables 100 and 105.
    EXPECT_EQ(std::vector<uint8_t>(m102.begin(), m102.begin() + 5), (std::vector<uint8_t>{127, 128, 32, 0, 64}));
    EXPECT_EQ(*std::min_element(m102.begin() + 5, m102.end()), 1);
    EXPECT_EQ(*std::max_element(m102.begin() + 5, m102.end()), 255);

    // Method 7's rows repeat every 40 columns, so a block may wrap at the height.
    const Bytes m103 = Table(103);
    EXPECT_EQ(std::vector<uint8_t>(m103.begin(), m103.begin() + 5), (std::vector<uint8_t>{39, 120, 16, 0, 24}));
    for (int y = 0; y < 40; ++y) {
        for (int x = 40; x < 120; ++x)
            ASSERT_EQ(m103[5 + y * 120 + x], m103[5 + y * 120 + x % 40]);
    }
    EXPECT_GE(*std::min_element(m103.begin() + 5, m103.end()), 1);
}

TEST(TableResources, NodeSelectionFollowsTheBitReversedCorners)
{
    const Bytes nodes = Table(122);
    // t[k] is k with its three bits reversed. A fraction f from 0 to 7 therefore passes f + 1 of
    // the eight thresholds, spread over the sequence instead of bunched at its start.
    const int t[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int p = 0; p < 512; ++p) {
        const int fr = p >> 6, fg = (p >> 3) & 7, fb = p & 7;
        EXPECT_EQ(U16(nodes, 8 * p), 1228);
        // With fr = 4, fg = 0 and fb = 2, k = 1 compares with 4 and gives 1156 alone, while k = 2
        // compares with 2 and gives 1156 + 4 = 1160. At k = 0 the threshold is 0, so all three
        // offsets add up to the 1228 checked above.
        for (int k = 0; k < 8; ++k)
            ASSERT_EQ(U16(nodes, 8 * p + k), (fr >= t[k]) * 1156 + (fg >= t[k]) * 68 + (fb >= t[k]) * 4);
    }
}

TEST(TableResources, DiffusionTableNoiseLimitsAndSpacing)
{
    // Three runs of 256 16-bit values follow one another: the noise from index 0, the limits from
    // 256, and from 512 a pair in one value, distance in the low byte and strength in the high
    // byte.
    const Bytes table = Table(121);
    const std::vector<int16_t> opening = {48, 41, 22, 55, 43, 18, 40, 66};
    int sum = 0;
    for (int i = 0; i < 256; ++i) {
        const int16_t t = S16(table, i);
        EXPECT_GE(t, 5);
        EXPECT_LE(t, 68);
        sum += t;
        if (i < 8) {
            EXPECT_EQ(t, opening[i]);
        }
    }
    // The noise averages exactly 35, so a change to one value needs an opposite change elsewhere.
    EXPECT_EQ(sum, 35 * 256);
    for (int v = 0; v < 256; ++v) {
        const int limit = S16(table, 256 + v);
        // The ramp meets both flat parts without a jump: v = 4 gives 19, v = 50 gives 157, and the
        // ramp's own formula at 51 would give 16 + 3 * 48 = 160.
        EXPECT_EQ(limit, v <= 3 ? 16 : v >= 51 ? 160 : 16 + 3 * (v - 3)) << v;
    }
    // These samples agree with 128 / sqrt(v) rounded to the nearest whole number: at v = 2 that is
    // 90.5, so 91. v = 0 repeats the value of v = 1.
    const std::map<int, int> distance = {{0, 128}, {1, 128}, {2, 91}, {3, 74}, {8, 45}, {16, 32},
                                         {32, 23}, {64, 16}, {128, 11}, {255, 8}};
    for (const auto& [v, a] : distance)
        EXPECT_EQ(U16(table, 512 + v) & 0xFF, a) << v;
    const std::map<int, int> strength = {{0, 28}, {11, 28}, {33, 16}, {40, 9}, {47, 2}, {51, 1}, {84, 1}, {85, 0}};
    for (const auto& [v, b] : strength)
        EXPECT_EQ(U16(table, 512 + v) >> 8, b) << v;
    // Between the samples above, each half of the pair is only required not to rise with v.
    for (int v = 1; v < 256; ++v) {
        EXPECT_LE(U16(table, 512 + v) & 0xFF, U16(table, 512 + v - 1) & 0xFF);
        EXPECT_LE(U16(table, 512 + v) >> 8, U16(table, 512 + v - 1) >> 8);
    }
}

struct Entry {
    int base, a, step, b;
    bool operator==(const Entry&) const = default;
};

// Reads four single bytes, so it fits records 701 to 712; 713 and 714 hold 16-bit fields and are
// read with U16. v must stay within 0 to 255, because other bytes follow the entries.
Entry ShortEntry(uint16_t id, int v)
{
    const Bytes r = Table(id);
    return {r[4 * v], r[4 * v + 1], r[4 * v + 2], r[4 * v + 3]};
}

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Entry; without it a failed comparison prints the raw bytes of the struct.
void PrintTo(const Entry& e, std::ostream* out)
{
    *out << '(' << e.base << ", " << e.a << ", " << e.step << ", " << e.b << ')';
}

TEST(TableResources, DiffusionRecordsHoldTheirTellingEntries)
{
    EXPECT_EQ(ShortEntry(701, 1), (Entry{0, 0, 255, 0}));
    EXPECT_EQ(ShortEntry(701, 255), (Entry{0, 254, 255, 254}));
    for (int v = 2; v < 255; ++v)
        EXPECT_EQ(ShortEntry(701, v), (Entry{0, v - 1, 255, v - 1}));
    // In these entries of record 703 the ink value is base * step + a: 96 is 85 + 11, 192 is 2 *
    // 85 + 22 and 254 is 2 * 85 + 84.
    EXPECT_EQ(ShortEntry(703, 96), (Entry{1, 11, 85, 11}));
    EXPECT_EQ(ShortEntry(703, 192), (Entry{2, 22, 85, 22}));
    EXPECT_EQ(ShortEntry(703, 254), (Entry{2, 84, 85, 84}));
    EXPECT_EQ(ShortEntry(704, 128), (Entry{0, 72, 160, 72}));
    EXPECT_EQ(ShortEntry(704, 254), (Entry{2, 14, 16, 14}));
    // Checks two fields in one number: 1080 means base 1 and step 80, and since a step is at most
    // 255 no other pair gives it.
    for (int v = 160; v < 240; ++v)
        EXPECT_EQ(ShortEntry(704, v).base * 1000 + ShortEntry(704, v).step, 1080) << v;
    EXPECT_EQ(ShortEntry(707, 8), (Entry{0, 4, 160, 3}));
    EXPECT_EQ(ShortEntry(707, 16), (Entry{0, 8, 160, 7}));
    const Bytes r709 = Table(709);
    // The place of these two entries in record 709 is left open; they only have to occur somewhere
    // among the 256.
    bool sawLow = false, sawHigh = false;
    for (int v = 0; v < 256; ++v) {
        const Entry e = ShortEntry(709, v);
        EXPECT_EQ(e.b, 0);
        EXPECT_LE(e.base, 6);
        sawLow |= e == Entry{2, 31, 32, 0};
        sawHigh |= e == Entry{6, 30, 31, 0};
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(r709.size(), 1052u);
}

TEST(TableResources, DiffusionRecordsStayBelowTheirTopLevel)
{
    // The number beside each id is the highest base allowed, one below the top level the record
    // prints. Bases must also not fall as ink rises, and no step may be 0.
    const std::map<uint16_t, int> topBase = {{701, 0}, {702, 0}, {703, 2}, {704, 2}, {705, 2}, {706, 1},
                                             {707, 2}, {708, 6}, {709, 6}, {710, 2}, {711, 2}, {712, 2}};
    for (const auto& [id, top] : topBase) {
        int previous = 0;
        for (int v = 0; v < 256; ++v) {
            const Entry e = ShortEntry(id, v);
            EXPECT_LE(e.base, top) << id;
            EXPECT_GE(e.base, previous) << id;
            EXPECT_GE(e.step, 1) << id;
            previous = e.base;
        }
    }
    for (uint16_t id : {713, 714}) {
        // Entries here are four 16-bit fields, so entry v starts at index 4 * v. The step is 1023
        // throughout, and at full ink the remainder equals the whole step.
        const Bytes r = Table(id);
        for (int v = 0; v < 256; ++v) {
            EXPECT_LE(U16(r, 4 * v), 2);
            EXPECT_LE(U16(r, 4 * v + 1), 1023);
            EXPECT_EQ(U16(r, 4 * v + 2), 1023);
        }
        EXPECT_EQ(U16(r, 4 * 255 + 1), 1023);
    }
}

TEST(TableResources, ModulationTables)
{
    const Bytes weights = Table(124);
    EXPECT_EQ(std::vector<uint8_t>(weights.begin(), weights.begin() + 4), (std::vector<uint8_t>{182, 6, 18, 50}));
    int short_rows = 0;
    for (int r = 0; r < 256; ++r) {
        const int sum = weights[4 * r] + weights[4 * r + 1] + weights[4 * r + 2] + weights[4 * r + 3];
        // The weights of a row sum to 256, as 182 + 6 + 18 + 50 does in the first. One row sums to
        // 251, and the count below holds it to exactly that one.
        EXPECT_TRUE(sum == 256 || sum == 251) << r;
        short_rows += sum == 251;
    }
    EXPECT_EQ(short_rows, 1);

    const Bytes thresholds = Table(125);
    // Thresholds come in pairs, so indices 128 and 129 are pair 64, and 400 and 401 are pair 200.
    // The first of a pair is never below the second.
    EXPECT_EQ(thresholds[128], 126);
    EXPECT_EQ(thresholds[129], 74);
    EXPECT_EQ(thresholds[400], 168);
    EXPECT_EQ(thresholds[401], 154);
    for (int r = 0; r < 256; ++r)
        EXPECT_GE(thresholds[2 * r], thresholds[2 * r + 1]);

    const Bytes mask = Table(126);
    const auto ones = std::count(mask.begin(), mask.end(), 1);
    // The two counts can only add up to the table's size if every byte is 0 or 1. The tolerance
    // below then allows 7865 to 8519 ones.
    EXPECT_EQ(ones + std::count(mask.begin(), mask.end(), 0), 16384);
    EXPECT_NEAR(static_cast<double>(ones) / 16384, 0.5, 0.02);
}

TEST(TableResources, GainsModeTableAndCapture)
{
    const Bytes gains = Table(140);
    EXPECT_EQ(std::vector<uint8_t>(gains.begin(), gains.end()),
              Hex("60 60 60 60 70 70 70 70 80 80 80 80 90 90 90 90 a0 a0 a0 a0"));
    const Bytes capture = Table(995);
    EXPECT_EQ(U16(capture, 0), 0);
    const Bytes path = Table(996);
    // The first byte equals the number of characters that follow. Building the string reads up to
    // a zero byte, the last of the table's 12.
    EXPECT_EQ(path[0], 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(path.data() + 1)), "c:\\cooldbg");
}

// Indexed by quality, then column. The tests below read byte 0 plus 200 as the ink table, byte 4
// as the method, and bytes 5 and 6 plus 700 as diffusion records, with byte 5 counting only when
// byte 3 is not zero. The first record thus names table 287, method 9 and records 701 and 704.
const char* const kRow9[3][8] = {
    {"57 03 00 01 09 01 04 00 00", "59 05 00 01 09 01 04 00 00", "", "5b 00 00 00 09 01 07 00 00", "",
     "62 00 00 00 09 01 07 00 00", "5d 09 00 01 09 01 04 00 00", "60 09 00 01 09 01 04 00 00"},
    {"56 03 00 01 05 01 03 00 00", "58 05 00 01 05 01 03 00 00", "", "5a 00 00 00 05 01 03 00 00", "",
     "61 00 00 00 05 01 03 00 00", "5c 09 00 01 05 01 03 00 00", "5f 09 00 01 05 01 03 00 00"},
    {"55 01 00 01 00 00 00 00 00", "", "", "", "", "", "", "5e 09 00 01 05 01 03 00 00"},
};

// Columns may share a record: 6 and 7 are equal at each quality, and so are 3 to 5 at quality 2.
const char* const kRow10[3][8] = {
    {"1b 03 00 01 06 01 0a 00 00", "1d 05 00 01 09 01 0b 00 00", "23 00 00 00 09 01 0b 00 00",
     "1f 00 00 00 09 01 0d 00 00", "18 00 00 00 09 01 0d 00 00", "21 00 00 00 09 01 0d 00 00",
     "26 09 00 01 09 01 0b 00 00", "26 09 00 01 09 01 0b 00 00"},
    {"1a 03 00 01 05 01 03 00 00", "1c 05 00 01 05 01 01 00 00", "22 00 00 00 05 01 01 00 00",
     "1e 00 00 00 05 01 0c 00 00", "20 00 00 00 05 01 0c 00 00", "20 00 00 00 05 01 0c 00 00",
     "25 09 00 01 05 01 01 00 00", "25 09 00 01 05 01 01 00 00"},
    {"19 01 00 01 00 00 00 00 00", "", "", "27 00 00 00 09 01 0e 00 00", "27 00 00 00 09 01 0e 00 00",
     "27 00 00 00 09 01 0e 00 00", "24 09 00 01 05 01 03 00 00", "24 09 00 01 05 01 03 00 00"},
};

// A record is 9 bytes, a quality 8 records and a row 3 qualities, so the table's 2592 bytes are 12
// rows. Row 10, quality 1, column 2 starts at 2160 + 72 + 18 = 2250.
std::vector<uint8_t> Record(int row, int quality, int column)
{
    const Bytes modes = Table(900);
    const size_t at = static_cast<size_t>(row * 216 + quality * 72 + column * 9);
    return {modes.begin() + at, modes.begin() + at + 9};
}

// A text without characters stands for nine zero bytes; Hex alone would return no bytes, which
// could not equal a nine-byte record.
std::vector<uint8_t> Expected(const char* text)
{
    return *text == 0 ? std::vector<uint8_t>(9, 0) : Hex(text);
}

TEST(TableResources, ModeRowsOfPrintModes21And22AreTheShippedOnes)
{
    for (int q = 0; q < 3; ++q) {
        for (int c = 0; c < 8; ++c) {
            EXPECT_EQ(Record(9, q, c), Expected(kRow9[q][c])) << "row 9 quality " << q << " column " << c;
            EXPECT_EQ(Record(10, q, c), Expected(kRow10[q][c])) << "row 10 quality " << q << " column " << c;
        }
    }
}

// Print mode 20 copies row 9 (and fills its empty quality-2 records of columns 1, 3, 5
// from quality 1) with ink tables 350 to 366 in table order; its diffused planes take the
// four-level record of their method (the test below).
TEST(TableResources, PrintMode20RowNamesItsOwnInkTables)
{
    // 200 + 150 is table 350. Six records at quality 0, six at quality 1 and five at quality 2
    // take one table each, so the count ends at 167, one past table 366. Empty records use up no
    // number.
    int next = 150;
    for (int q = 0; q < 3; ++q) {
        for (int c = 0; c < 8; ++c) {
            const bool filled = q == 2 && (c == 1 || c == 3 || c == 5);
            std::vector<uint8_t> model = Expected(kRow9[filled ? 1 : q][c]);
            const std::vector<uint8_t> record = Record(8, q, c);
            if (model[0] == 0) {
                EXPECT_EQ(record, model);
                continue;
            }
            model[0] = static_cast<uint8_t>(next++);
            // Bytes 5 and 6 are taken from the record itself, which leaves the diffusion records
            // out of this comparison.
            model[5] = record[5];
            model[6] = record[6];
            EXPECT_EQ(record, model) << "quality " << q << " column " << c;
        }
    }
    EXPECT_EQ(next, 167);
    // Row 11 is never selected.
    for (int q = 0; q < 3; ++q) {
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(Record(11, q, c), std::vector<uint8_t>(9, 0));
    }
}

// The levels a diffusion record prints: 0 up to one above its highest base level.
int RecordLevels(uint16_t id)
{
    const Bytes record = Table(id);
    int top = 0;
    for (int v = 0; v < 256; ++v)
        top = std::max<int>(top, record[4 * v]);
    // One is added for the level above the highest base and one for level 0: record 701 with base
    // 0 has 2 levels, record 703 with base 2 has 4.
    return top + 2;
}

// Print mode 20's diffused planes take a four-level record on their method's scale:
// remainders in the record's own steps for paired diffusion (703), in 255ths of a level for
// threshold-modulated diffusion (705), which takes 255 off the error for each raised dot. A
// black plane of one bit takes the two-level record in the library. The other rows print
// one-bit black.
TEST(TableResources, PrintMode20PlanesTakeTheFourLevelRecordOfTheirMethod)
{
    for (int q = 0; q < 3; ++q) {
        for (int c = 0; c < 8; ++c) {
            const std::vector<uint8_t> record = Record(8, q, c);
            const bool diffused = record[4] == 5 || record[4] == 9;
            if (record[0] == 0 || !diffused)
                continue;
            const uint8_t fourLevel = record[4] == 9 ? 5 : 3;
            EXPECT_EQ(record[6], fourLevel) << "quality " << q << " column " << c;
            if (record[3] != 0) {
                EXPECT_EQ(record[5], fourLevel) << "quality " << q << " column " << c;
            }
        }
    }
    for (int row = 0; row < 12; ++row) {
        for (int q = 0; q < 3; ++q) {
            for (int c = 0; c < 8; ++c) {
                const std::vector<uint8_t> record = Record(row, q, c);
                // Row 8 has its own rule above. Records without black, or whose black names no
                // diffusion record, are passed over, and so the all-zero row 11 drops out.
                if (row != 8 && record[3] != 0 && record[5] != 0) {
                    EXPECT_EQ(RecordLevels(static_cast<uint16_t>(700 + record[5])), 2)
                        << "row " << row << " quality " << q << " column " << c;
                }
            }
        }
    }
}

// Record 705 prints ink value / 255 as coverage of its four levels where each raised dot
// takes 255 off the error: base level plus remainder / 255 is 3 v / 255, and full ink
// reaches the top level.
TEST(TableResources, RaisedStepRecordPrintsTheInkValueAsCoverage)
{
    for (int v = 0; v < 256; ++v) {
        const Entry e = ShortEntry(705, v);
        // Where a level fills up, two spellings pass: at v = 85, base 0 with remainder 255 and
        // base 1 with remainder 0 both give a coverage of 1.
        EXPECT_NEAR(e.base + e.a / 255.0, 3.0 * v / 255.0, 0.5 / 255.0 * 3) << v;
        EXPECT_EQ(e.a, e.b) << v;
        EXPECT_EQ(e.step, 255) << v;
    }
    // Full ink has to be base 2 with a whole remainder, 2 + 255 / 255 = 3, because the base stays
    // one below the top level.
    EXPECT_EQ(ShortEntry(705, 255), (Entry{2, 255, 255, 255}));
}

TEST(TableResources, OtherRowsNameTablesThatAreNotShipped)
{
    for (int row : {0, 1, 2, 3, 4, 5, 6, 7}) {
        for (int q = 0; q < 3; ++q) {
            for (int c = 0; c < 8; ++c) {
                const std::vector<uint8_t> record = Record(row, q, c);
                // A zero would let the next check pass without naming a table, since table 200 is
                // absent too.
                ASSERT_NE(record[0], 0);
                EXPECT_TRUE(Table(static_cast<uint16_t>(200 + record[0])).empty());
                EXPECT_NE(record[4], 2);
                EXPECT_NE(record[4], 3);
            }
        }
    }
}

// Equal neighbours are allowed, so a curve may have flat stretches. A failed ASSERT leaves only
// this helper, and the caller goes on with the next curve.
void ExpectMonotoneFromZeroTo255(uint16_t id)
{
    const Bytes curve = Table(id);
    EXPECT_EQ(curve[0], 0) << id;
    EXPECT_EQ(curve[255], 255) << id;
    for (int i = 1; i < 256; ++i)
        ASSERT_LE(curve[i - 1], curve[i]) << id << " at " << i;
}

TEST(TableResources, ToneAndBlackCurvesRiseFromZeroTo255)
{
    for (uint16_t id = 600; id <= 604; ++id)
        ExpectMonotoneFromZeroTo255(id);
    for (uint16_t id = 650; id <= 665; ++id)
        ExpectMonotoneFromZeroTo255(id);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(Table(602)[i], i);
    // Codes 12-14 darken the mid-tones, codes 2-4 lighten them.
    EXPECT_LT(Table(600)[128], Table(601)[128]);
    EXPECT_LT(Table(601)[128], 128);
    EXPECT_GT(Table(603)[128], 128);
    EXPECT_LT(Table(603)[128], Table(604)[128]);
}

TEST(TableResources, LevelAndSplitTables)
{
    for (int v = 0; v < 256; ++v) {
        const Bytes even4 = Table(800);
        EXPECT_EQ(even4[4 * v], v < 86 ? 0 : v < 171 ? 1 : 2) << v;
        // The remainder climbs by 3 from the start of each part: v = 85 gives 255, v = 86 begins
        // again at 0, and v = 255 gives 3 * 84 = 252.
        const int start = v < 86 ? 0 : v < 171 ? 86 : 171;
        EXPECT_EQ(even4[4 * v + 1], std::min(255, 3 * (v - start))) << v;
        EXPECT_EQ(Table(801)[4 * v], v < 160 ? 0 : v < 240 ? 1 : 2) << v;
        EXPECT_EQ(Table(802)[4 * v], v < 128 ? 0 : 1) << v;
        for (uint16_t id : {800, 801, 802}) {
            EXPECT_EQ(Table(id)[4 * v + 2], 255);
            EXPECT_EQ(Table(id)[4 * v + 3], 0);
        }
        // A pair of narrow dots carries what the wide pixel asks for.
        EXPECT_EQ(Table(151)[v] + Table(150)[v], 2 * v);
        EXPECT_EQ(Table(161)[v] + Table(160)[v], 2 * v);
        EXPECT_EQ(Table(152)[v], v);
        EXPECT_EQ(Table(162)[v], v);
    }
    EXPECT_EQ(Table(800)[4 * 85 + 1], 255);
}

TEST(TableResources, TintRampIsAWarmBrownFromBlackToWhite)
{
    const std::map<int, std::array<int, 3>> rows = {{0, {0, 0, 0}},          {50, {94, 57, 22}},
                                                    {100, {162, 121, 81}},   {128, {191, 144, 111}},
                                                    {200, {228, 205, 187}}, {254, {255, 255, 255}},
                                                    {255, {255, 255, 255}}};
    for (const auto& [grey, rgb] : rows) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(kTintRamp[grey][c], rgb[c]) << grey;
    }
    for (int g = 1; g < 256; ++g) {
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(kTintRamp[g - 1][c], kTintRamp[g][c]);
        EXPECT_GE(kTintRamp[g][0], kTintRamp[g][1]);
        EXPECT_GE(kTintRamp[g][1], kTintRamp[g][2]);
    }
}

TEST(TableResources, InkCompensationTablesAreWellFormed)
{
    for (uint16_t id = 850; id <= 859; ++id) {
        const Bytes t = Table(id);
        ASSERT_GE(t.size(), 10u);
        // Eight bytes come first, then two lists, each a count byte and that many bytes. With
        // counts of 3 and 2, the position goes from 8 to 12 to 15, and 15 must be the table's
        // size. Two empty lists make the minimum of 10 bytes.
        size_t at = 8;
        for (int list = 0; list < 2; ++list) {
            ASSERT_LT(at, t.size());
            at += 1 + t[at];
        }
        EXPECT_EQ(at, t.size()) << id;
    }
}

} // namespace
} // namespace qx::halftone::test
