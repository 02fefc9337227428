/*
 * Checks the header and page record byte by byte against hand-written expectations. PlainPage is
 * the common starting point, and PlainRecordTail holds the bytes its record ends with.
 * LayoutFields and DotFields cut one stretch out of a full record by the known size of what
 * surrounds it. A change to the order or size of the fields therefore has to be carried into these
 * helpers too.
 */
#include "engine/usage/usage_record.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using qx::usage::UsageDotCounts;
using qx::usage::UsagePageFacts;
using Bytes = std::vector<BYTE>;

// Unlike the writer's padding this does not cut, so the text must fit the width.
Bytes Padded(std::string_view text, size_t width)
{
    Bytes bytes(width, 0);
    std::copy(text.begin(), text.end(), bytes.begin());
    return bytes;
}

void Append(Bytes& out, std::initializer_list<BYTE> bytes)
{
    out.insert(out.end(), bytes);
}

TEST(UsageFileHeader, FormatNumberThenFourPaddedFields)
{
    Bytes expected{0x65, 0x00, '+', 20};
    const auto append = [&](const Bytes& b) { expected.insert(expected.end(), b.begin(), b.end()); };
    append(Padded("v 3.2  ", 20));
    Append(expected, {'-', 80});
    // Of the 100 characters passed in below, 79 survive and the 80th byte is the zero.
    append(Padded(std::string(79, 'D'), 80));
    Append(expected, {0xF3, 40});
    append(Padded("NoMagicString", 40));
    Append(expected, {0xF2, 128});
    append(Padded("NoEmail", 128));
    EXPECT_EQ(qx::usage::UsageFileHeader(std::string(100, 'D'), "NoMagicString", "NoEmail"), expected);
}

// Layout and job flags stay 0 and duplex is 1, so the record has no layout fields at all.
UsagePageFacts PlainPage()
{
    UsagePageFacts f;
    f.application = "WORDPAD.EXE";
    f.osVersion = 3;
    f.nt5 = true;
    f.source = 7;
    f.portType = 1;
    f.duplex = 1;
    f.colorMode = 0x02;
    f.orientation = 1;
    f.paperSize = 9;
    f.mediaId = 0x0C07;
    f.toneSetting = 2;
    f.colorAdjust = 0x5A30;
    f.pageKind = 11;
    f.quality = 1;
    // SYSTEMTIME has the weekday third: this is 14 December, weekday 1, at 09:30:05.
    f.utc = {2026, 12, 1, 14, 9, 30, 5, 0};
    return f;
}

// The fields from the colour setting to the time, 48 bytes. The 0x10 flag is there because the
// colour mode is not 0, and 0xEF is absent because bit 0x08 is clear.
Bytes PlainRecordTail()
{
    return {0x03, 1, 1,    0x04, 1, 1, 0x05, 2, 9, 0, 0x0C, 1, 0x07, 0x06, 1, 3,
            0xEC, 1, 5,    0xED, 1, 0x0A, 0xEE, 1, 3, 0x08, 1, 2, 0x0E, 1, 2, 0x10, 1, 1,
            0x0A, 12, 0xEA, 0x07, 12, 0, 14, 0, 9, 0, 30, 0, 5, 0};
}

TEST(UsagePageRecord, PlainPageExactBytes)
{
    Bytes expected{0x00, 0x02, 11};
    const std::string app = "WORDPAD.EXE";
    expected.insert(expected.end(), app.begin(), app.end());
    // Version 3 with nt5 set gives system code 5; source 7 and port 1 pass through unchanged.
    Append(expected, {0xFE, 1, 5, 0xFC, 1, 7, 0xFD, 1, 1});
    const Bytes tail = PlainRecordTail();
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(qx::usage::UsagePageRecord(PlainPage(), nullptr), expected);

    UsagePageFacts first = PlainPage();
    first.firstPageOfJob = true;
    const Bytes record = qx::usage::UsagePageRecord(first, nullptr);
    // Stops the test here if the record is too short for the two index reads below.
    ASSERT_GE(record.size(), 2u);
    EXPECT_EQ(record[0], 0x00);
    EXPECT_EQ(record[1], 0xFF);
    EXPECT_EQ(record.size(), expected.size() + 1);
}

// The fields between the port and the colour setting, for one layout and job.
Bytes LayoutFields(WORD layout, WORD jobFlags, WORD duplex, BYTE nup = 0)
{
    UsagePageFacts f = PlainPage();
    f.application.clear();
    f.layout = layout;
    f.jobFlags = jobFlags;
    f.duplex = duplex;
    f.nupCode = nup;
    f.posterFactor = 3;
    const Bytes record = qx::usage::UsagePageRecord(f, nullptr);
    // Skips the 0x00 lead byte, the tag and length of the emptied application name, and the three
    // 3-byte fields for system, source and port.
    const size_t start = 1 + 2 + 9;
    return Bytes(record.begin() + start, record.begin() + static_cast<long>(record.size() - PlainRecordTail().size()));
}

TEST(UsagePageRecord, LayoutAndJobFlagFields)
{
    struct Case {
        WORD layout, jobFlags, duplex;
        BYTE nup;
        Bytes fields;
    };
    // The N-up rows cover codes where table index and result differ, and 9, which lies past the
    // table.
    const Case cases[] = {
        {0, 0, 1, 0, {}},
        {0x01, 0, 1, 0, {0xFB, 1, 1}},
        {0x40, 0, 1, 0, {0xFB, 1, 3}},
        {0x80, 0, 1, 0, {0xFB, 1, 4}},
        {0x10, 0, 1, 4, {0xF9, 1, 5}},
        {0x10, 0, 1, 6, {0xF9, 1, 4}},
        {0x10, 0, 1, 9, {0xF9, 1, 6}},
        {0x04, 0x04, 1, 0, {0xF4, 1, 1, 0xF8, 1, 1}},
        {0, 0, 2, 0, {0xF7, 1, 1}},
        {0, 0, 3, 0, {0xF7, 1, 2}},
        {0x20, 0, 1, 0, {0xF6, 1, 1}},
        {0x08, 0, 1, 0, {0xF5, 1, 3}},
        {0, 0x70, 1, 0, {0xE9, 1, 1, 0xEA, 1, 1, 0xEB, 1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LayoutFields(c.layout, c.jobFlags, c.duplex, c.nup), c.fields)
            << "layout " << c.layout << " flags " << c.jobFlags << " duplex " << c.duplex;
    }
}

// Reads the u32 dot fields after the time field: tag and value in order.
std::vector<std::pair<char, DWORD>> DotFields(const UsageDotCounts& counts)
{
    UsagePageFacts f = PlainPage();
    const Bytes record = qx::usage::UsagePageRecord(f, &counts);
    const size_t plain = qx::usage::UsagePageRecord(f, nullptr).size();
    std::vector<std::pair<char, DWORD>> fields;
    // Dot fields come last, so they start where the record without counts ends. Each takes 6
    // bytes: tag, length and a 4-byte value.
    for (size_t at = plain; at + 6 <= record.size(); at += 6) {
        EXPECT_EQ(record[at + 1], 4);
        DWORD value = 0;
        // Reads the value in host byte order, which matches the writer's low byte first on a
        // little-endian machine.
        std::memcpy(&value, record.data() + at + 2, 4);
        fields.emplace_back(static_cast<char>(record[at]), value);
    }
    return fields;
}

TEST(UsagePageRecord, TwoBitInkGivesFirstBothAndSecondCounts)
{
    UsageDotCounts counts;
    counts.blackTwoBit = counts.colourTwoBit = true;
    counts.planeCount = 4;
    counts.dots = {100, 70, 50, 40, 30, 20, 10, 9};
    // Shared counts sit at the second row of each pair, hence the odd indexes. Rows 50 and 40 with
    // 15 shared must give 35, 15 and 25.
    counts.doubleDots = {0, 25, 0, 15, 0, 5, 0, 4};
    const std::vector<std::pair<char, DWORD>> expected{
        {'/', 75}, {'1', 25}, {'0', 45}, {'5', 35}, {'7', 15}, {'6', 25},
        {'8', 25}, {':', 5},  {'9', 15}, {';', 6},  {'=', 4},  {'<', 5}};
    EXPECT_EQ(DotFields(counts), expected);
}

TEST(UsagePageRecord, DotFieldListFollowsTheRasterShape)
{
    UsageDotCounts blackOnly;
    blackOnly.planeCount = 1;
    blackOnly.dots[0] = 12;
    EXPECT_EQ(DotFields(blackOnly), (std::vector<std::pair<char, DWORD>>{{'/', 12}}));

    UsageDotCounts lowerColour;
    lowerColour.planeCount = 4;
    lowerColour.colourLowerResolution = true;
    // With lower colour resolution black takes rows 0 and 1 even at one bit, so the first colour
    // count is the third value.
    lowerColour.dots = {1, 2, 3, 4, 5};
    EXPECT_EQ(DotFields(lowerColour),
              (std::vector<std::pair<char, DWORD>>{{'/', 1}, {'0', 2}, {'5', 3}, {'8', 4}, {';', 5}}));
}

} // namespace
