/*
 * Encodes usage facts as fields of one tag byte, one length byte and the value. FieldWriter
 * appends to a vector owned by the builder, and the Write functions each add a group of fields, so
 * their call order is the order in the log. A page record opens with 0x00, and 0xFF on a job's
 * first page, both without a length. Identity, layout, page settings, time and optional dot counts
 * follow. Layout fields are left out when they don't apply, so positions vary and the tag tells
 * what a value is.
 */
#include "engine/usage/usage_record.h"

#include <algorithm>

namespace qx::usage {
namespace {

// Keeps a reference to the output, so the vector must outlive the writer. Numbers are split by
// shifts and go out low byte first on every host.
class FieldWriter {
public:
    explicit FieldWriter(std::vector<BYTE>& out) : out_(out) {}

    void Byte(BYTE tag, BYTE value) { Field(tag, {&value, 1}); }
    void Flag(BYTE tag) { Byte(tag, 1); }

    void Word(BYTE tag, WORD value)
    {
        const std::array<BYTE, 2> bytes{static_cast<BYTE>(value), static_cast<BYTE>(value >> 8)};
        Field(tag, bytes);
    }

    void Dword(BYTE tag, DWORD value)
    {
        std::array<BYTE, 4> bytes{};
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<BYTE>(value >> (8 * i));
        }
        Field(tag, bytes);
    }

    // The text cut to width - 1 bytes and zero-padded to `width`.
    void Padded(BYTE tag, std::string_view text, size_t width)
    {
        std::vector<BYTE> bytes(width, 0);
        // Leaves at least one zero at the end: 100 characters in a width of 80 keep 79. The width
        // must be at least 1, or width - 1 wraps round.
        const size_t kept = std::min(text.size(), width - 1);
        std::copy_n(text.begin(), kept, bytes.begin());
        Field(tag, bytes);
    }

    void Field(BYTE tag, std::span<const BYTE> value)
    {
        out_.push_back(tag);
        // The length has a single byte, so a value may hold 255 bytes at most.
        out_.push_back(static_cast<BYTE>(value.size()));
        out_.insert(out_.end(), value.begin(), value.end());
    }

private:
    std::vector<BYTE>& out_;
};

BYTE SystemCode(const UsagePageFacts& f)
{
    switch (f.osVersion) {
    case 1: return 1;
    case 2: return f.windows98 ? 3 : 2;
    case 3: return f.nt5 ? 5 : 4;
    default: return 0;
    }
}

// The codes are not the source numbers throughout: 5 becomes 8, while 9 and 10 become 5 and 6.
// Unlisted sources give 0.
BYTE SourceCode(WORD source)
{
    switch (source) {
    case 1: case 2: case 3: case 4: case 7: return static_cast<BYTE>(source);
    case 5: return 8;
    case 9: return 5;
    case 10: return 6;
    default: return 0;
    }
}

// Ports 1 to 4 keep their number and 11 becomes 6; the rest, 0 included, share 5.
BYTE PortCode(DWORD port)
{
    if (port >= 1 && port <= 4) {
        return static_cast<BYTE>(port);
    }
    return port == 11 ? 6 : 5;
}

BYTE NupFieldCode(BYTE nup)
{
    // Indexed by the N-up code, and not in rising order: code 4 gives 5 and code 6 gives 4. Codes
    // past the table get 6, as 0 does.
    static constexpr std::array<BYTE, 7> kByCode{6, 1, 2, 3, 5, 6, 4};
    return nup < kByCode.size() ? kByCode[nup] : 6;
}

void WriteIdentity(FieldWriter& w, const UsagePageFacts& f)
{
    // Views the string's own bytes without a copy or terminator. An empty name still writes the
    // tag with length 0.
    const std::span<const BYTE> app(reinterpret_cast<const BYTE*>(f.application.data()), f.application.size());
    w.Field(0x02, app);
    w.Byte(0xFE, SystemCode(f));
    w.Byte(0xFC, SourceCode(f.source));
    w.Byte(0xFD, PortCode(f.portType));
}

void WriteLayout(FieldWriter& w, const UsagePageFacts& f)
{
    if ((f.layout & (0x01 | 0x02 | 0x40 | 0x80)) != 0) {
        // The first match wins, so layout 0x41 writes 1, not 3. The outer test leaves only 0x80
        // for the final 4.
        w.Byte(0xFB, (f.layout & 0x01) != 0 ? 1 : (f.layout & 0x02) != 0 ? 2 : (f.layout & 0x40) != 0 ? 3 : 4);
    }
    if ((f.layout & 0x10) != 0) {
        w.Byte(0xF9, NupFieldCode(f.nupCode));
    }
    if ((f.layout & 0x04) != 0) {
        w.Flag(0xF4);
    }
    if ((f.jobFlags & 0x04) != 0) {
        w.Flag(0xF8);
    }
    if (f.duplex == 2 || f.duplex == 3) {
        w.Byte(0xF7, f.duplex == 2 ? 1 : 2);
    }
    if ((f.layout & 0x20) != 0) {
        w.Flag(0xF6);
    }
    if ((f.layout & 0x08) != 0) {
        w.Byte(0xF5, f.posterFactor);
    }
    for (const auto& [bit, tag] : {std::pair<WORD, BYTE>{0x10, 0xE9}, {0x20, 0xEA}, {0x40, 0xEB}}) {
        if ((f.jobFlags & bit) != 0) {
            w.Flag(tag);
        }
    }
}

// The setting picks a pair of codes and bit 0x02 of the colour mode picks within it: setting 1
// with the bit clear gives 4. Other settings give 0.
BYTE ColourSettingCode(const UsagePageFacts& f)
{
    const bool colourBit = (f.colorMode & 0x02) != 0;
    switch (f.privateSetting) {
    case 0: return colourBit ? 1 : 2;
    case 1: return colourBit ? 3 : 4;
    default: return 0;
    }
}

BYTE QualityCode(const UsagePageFacts& f)
{
    // These flags and the 6x6 report override the page's own quality, which otherwise gives 1, 2
    // or, from 2 upwards, 3.
    if ((f.jobFlags & (0x80 | 0x400)) != 0 || f.report6x6) {
        return 4;
    }
    return f.quality == 0 ? 1 : f.quality == 1 ? 2 : 3;
}

BYTE PageKindCode(WORD kind)
{
    switch (kind) {
    case 10: return 3;
    case 11: return 2;
    case 12: return 1;
    default: return 0;
    }
}

void WritePageSettings(FieldWriter& w, const UsagePageFacts& f)
{
    w.Byte(0x03, ColourSettingCode(f));
    w.Byte(0x04, f.orientation == 1 || f.orientation == 2 ? static_cast<BYTE>(f.orientation) : 0);
    w.Word(0x05, f.paperSize);
    // Only the low byte is logged: 0x0C07 is written as 0x07.
    w.Byte(0x0C, static_cast<BYTE>(f.mediaId));
    // Shifted up by one so that 0 can mark an out-of-range setting: 2 is written as 3, and 5 as 0.
    w.Byte(0x06, f.toneSetting <= 4 ? static_cast<BYTE>(f.toneSetting + 1) : 0);
    // One field for each of the upper three nibbles: 0x5A30 gives 5, 10 and 3. The lowest nibble
    // is not logged.
    w.Byte(0xEC, static_cast<BYTE>((f.colorAdjust >> 12) & 0x0F));
    w.Byte(0xED, static_cast<BYTE>((f.colorAdjust >> 8) & 0x0F));
    w.Byte(0xEE, static_cast<BYTE>((f.colorAdjust >> 4) & 0x0F));
    w.Byte(0x08, PageKindCode(f.pageKind));
    w.Byte(0x0E, QualityCode(f));
    if (f.colorMode != 0) {
        w.Flag(0x10);
    }
    if ((f.colorMode & 0x08) != 0) {
        w.Flag(0xEF);
    }
}

void WriteTime(FieldWriter& w, const SYSTEMTIME& t)
{
    std::vector<BYTE> bytes;
    // Weekday and milliseconds are left out, which makes 12 bytes. The year 2026 is 0x07EA and
    // goes out as EA 07.
    for (const WORD part : {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond}) {
        bytes.push_back(static_cast<BYTE>(part));
        bytes.push_back(static_cast<BYTE>(part >> 8));
    }
    w.Field(0x0A, bytes);
}

// A plane row's tag, and the tag of the two-bit pair that starts there (0: none).
struct DotPosition {
    BYTE tag;
    BYTE pairTag;
};

// Entry i of the result describes row i of the dot arrays, so the order here must match theirs.
// Black comes first and takes two positions per bit when the colour resolution is lower. Both inks
// in two bits with lower colour resolution give the longest list, 4 + 6 = 10.
std::vector<DotPosition> DotPositions(const UsageDotCounts& c)
{
    const bool colour = c.planeCount >= 2;
    std::vector<DotPosition> positions;
    if (colour && c.colourLowerResolution) {
        positions = c.blackTwoBit ? std::vector<DotPosition>{{'/', '1'}, {'0', 0}, {'2', '4'}, {'3', 0}}
                                  : std::vector<DotPosition>{{'/', 0}, {'0', 0}};
    } else {
        positions = c.blackTwoBit ? std::vector<DotPosition>{{'/', '1'}, {'0', 0}} : std::vector<DotPosition>{{'/', 0}};
    }
    if (colour) {
        const std::vector<DotPosition> inks = c.colourTwoBit
            ? std::vector<DotPosition>{{'5', '7'}, {'6', 0}, {'8', ':'}, {'9', 0}, {';', '='}, {'<', 0}}
            : std::vector<DotPosition>{{'5', 0}, {'8', 0}, {';', 0}};
        positions.insert(positions.end(), inks.begin(), inks.end());
    }
    return positions;
}

// A two-bit ink gives three numbers: dots of the first bit only, of both bits, of the
// second bit only.
void WriteDots(FieldWriter& w, const UsageDotCounts& c)
{
    // A copy, because the loop lowers a pair's second row before reaching it.
    std::array<DWORD, kDotEntries> dots = c.dots;
    const std::vector<DotPosition> positions = DotPositions(c);
    for (size_t i = 0; i < positions.size() && i < kDotEntries; ++i) {
        if (positions[i].pairTag == 0 || i + 1 >= kDotEntries) {
            w.Dword(positions[i].tag, dots[i]);
            continue;
        }
        // The shared count is kept at the index of the pair's second row. Rows of 100 and 70 with
        // 25 shared give 75, 25 and, on the next pass, 45. The min stops the unsigned subtraction
        // from wrapping if the shared count exceeds a row.
        const DWORD both = c.doubleDots[i + 1];
        dots[i + 1] -= std::min(both, dots[i + 1]);
        w.Dword(positions[i].tag, dots[i] - std::min(both, dots[i]));
        w.Dword(positions[i].pairTag, both);
    }
}

} // namespace

std::vector<BYTE> UsageFileHeader(std::string_view driverName, std::string_view magic, std::string_view email)
{
    // The format number stands bare, without tag or length. With the four padded fields the header
    // is 2 + 22 + 82 + 42 + 130 = 278 bytes, whatever the texts.
    std::vector<BYTE> out{static_cast<BYTE>(kLogFormat), static_cast<BYTE>(kLogFormat >> 8)};
    FieldWriter w(out);
    w.Padded('+', "v 3.2  ", 20);
    w.Padded('-', driverName, 80);
    w.Padded(0xF3, magic, 40);
    w.Padded(0xF2, email, 128);
    return out;
}

std::vector<BYTE> UsagePageRecord(const UsagePageFacts& facts, const UsageDotCounts* counts)
{
    std::vector<BYTE> out{0x00};
    if (facts.firstPageOfJob) {
        out.push_back(0xFF);
    }
    FieldWriter w(out);
    WriteIdentity(w, facts);
    WriteLayout(w, facts);
    WritePageSettings(w, facts);
    WriteTime(w, facts.utc);
    if (counts != nullptr) {
        WriteDots(w, *counts);
    }
    return out;
}

} // namespace qx::usage
