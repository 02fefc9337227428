// Print modes of both models: twenty distinct records, repeated by media group and quality.
#include "capdb/data/model_tables.h"
#include "capdb/data/record_builders.h"

namespace qx::capdata {
namespace {

constexpr Resolution k300 = {300, 300};
constexpr Resolution k600 = {600, 600};

// Band data formats.
constexpr WORD kNoBand = 0;
// Kinds of this format and of the three-plane one mostly come in pairs, such as A and B or D and
// E. In kLayout, first selector 10 gets the three-plane kind wherever the mode is defined.
constexpr WORD kPaletteIndex = 2;
constexpr WORD kThreePlanes8 = 64;

// Set on kinds P to S, which are the only kinds of media group 2 and appear in no other group.
constexpr DWORD kNoBlackSeparationMask = 0x20000;

// The letters are the keys used in kLayout, so each must stay unique and a renamed kind must be
// renamed there too. A plane's resolution can differ from the mode's: R and S are 300 dpi modes
// with a 600 dpi black plane. T is the one kind with a colour resolution but no band format.
constexpr PrintModeKind kKinds[] = {
    //  black  primary colour     band format    C   planes (code, resolution, format)                     flags
    {'A', DefinedMode(k600, 1, k300, kThreePlanes8, 50, {{0, 600, 1}, {2, 300, 32}, {4, 300, 32}, {6, 300, 32}}, 0)},
    {'B', DefinedMode(k600, 1, k300, kPaletteIndex, 20, {{0, 600, 1}, {2, 300, 32}, {4, 300, 32}, {6, 300, 32}}, 0)},
    {'C', DefinedMode(k600, 1, kNoColour, kNoBand, 10, {{0, 600, 1}}, 0)},
    {'D', DefinedMode(k300, 0, k300, kThreePlanes8, 50, {{0, 300, 32}, {2, 300, 32}, {4, 300, 32}, {6, 300, 32}}, 0)},
    {'E', DefinedMode(k300, 0, k300, kPaletteIndex, 30, {{0, 300, 32}, {2, 300, 32}, {4, 300, 32}, {6, 300, 32}}, 0)},
    {'F', DefinedMode(k300, 0, k300, kThreePlanes8, 30, {{0, 300, 32}}, 0)},
    {'G', DefinedMode(k300, 0, k300, kPaletteIndex, 30, {{0, 300, 32}}, 0)},
    {'H', DefinedMode(k300, 1, kNoColour, kNoBand, 10, {{0, 300, 1}}, 0)},
    {'I', DefinedMode(k300, 0, k300, kThreePlanes8, 50, {{0, 300, 1}, {2, 300, 1}, {4, 300, 1}, {6, 300, 1}}, 0)},
    {'J', DefinedMode(k300, 0, k300, kPaletteIndex, 20, {{0, 300, 1}, {2, 300, 1}, {4, 300, 1}, {6, 300, 1}}, 0)},
    {'K', DefinedMode(k300, 0, k300, kThreePlanes8, 30, {{0, 300, 1}}, 0)},
    {'L', DefinedMode(k600, 0, k600, kThreePlanes8, 50, {{0, 600, 1}, {2, 600, 32}, {4, 600, 32}, {6, 600, 32}}, 0)},
    {'M', DefinedMode(k600, 0, k600, kPaletteIndex, 20, {{0, 600, 1}, {2, 600, 32}, {4, 600, 32}, {6, 600, 32}}, 0)},
    {'N', DefinedMode(k600, 1, kNoColour, kNoBand, 30, {{0, 600, 1}}, 0)},
    {'O', UndefinedMode()},
    {'P', DefinedMode(k600, 0, k600, kThreePlanes8, 50, {{0, 600, 1}, {2, 600, 32}, {4, 600, 32}, {6, 600, 32}},
                      kNoBlackSeparationMask)},
    {'Q', DefinedMode(k600, 0, k600, kPaletteIndex, 30, {{0, 600, 1}, {2, 600, 32}, {4, 600, 32}, {6, 600, 32}},
                      kNoBlackSeparationMask)},
    {'R', DefinedMode(k300, 0, k300, kThreePlanes8, 50, {{0, 600, 1}, {2, 300, 32}, {4, 300, 32}, {6, 300, 32}},
                      kNoBlackSeparationMask)},
    {'S', DefinedMode(k300, 0, k300, kPaletteIndex, 30, {{0, 600, 1}, {2, 300, 32}, {4, 300, 32}, {6, 300, 32}},
                      kNoBlackSeparationMask)},
    {'T', DefinedMode(k300, 1, k300, kNoBand, 30, {{0, 300, 1}}, 0)},
};

// One line per media group 0 to 4; columns are qualities 0, 1, 2.
constexpr PrintModeGroupLayout kLayout[] = {
    {"ABB ABC", "DEE FGH", "IJJ KKH"},
    {"LMM LMN", "DEE DEN", "OOO OOO"},
    {"PQQ PQQ", "RSS RSS", "PQQ PQQ"},
    {"DEE DET", "DEE DET", "DEE KTH"},
    {"DEE DET", "DEE DET", "OOO OOO"},
};

} // namespace

// The span views a constant with static storage, so it stays valid for the whole run.
std::span<const PrintModeKind> SharedPrintModeKinds()
{
    return kKinds;
}

// Five groups of three strings with six letters each describe 90 rows. Group 3, quality 2 is "DEE
// KTH", so its T belongs to first selector 11 with second selector 21 and lands in row 54 + 12 + 3
// + 1 = 70.
std::span<const PrintModeGroupLayout> SharedPrintModeLayout()
{
    return kLayout;
}

} // namespace qx::capdata
