// Capability data of the QX7.
#include "capdb/data/model_tables.h"
#include "capdb/data/record_builders.h"

namespace qx::capdata {
namespace {

using namespace std::string_view_literals;

// Assembles the records of one model and returns them through Qx7Tables, with the same split as
// the QX5 data: own device record, papers and UI settings, shared tables for the rest. It also
// adds escape snippets of its own. The bin mask 0xF0800000 covers the first five bin rows, one
// more than on the QX5 because 0x40000000 is set. Bit 24 of dwDeviceFlags is clear, and
// IsKVADevice reports that bit.
constexpr DEVICEINFO kDevice = {
    .dwLeadingMagic = kCapLeadingMagic,
    .basic = {.sBasicWord1 = 2,
              .sBasicWord2 = 1,
              .dwDeviceKind = 4,
              .dwBasicDword4 = 3,
              .dwBasicDword5 = 3,
              .dwBlock1 = {72},
              .dwBlock2 = {77}},
    .defaults = {.dwPrintModeSelector = 20},
    .dwEncapsulatorKind = 1, // PCL3GUI
    .dwCapsA = 8,
    .dwEncapsulatorWord2 = 2,
    .wCooldotIndex = 20,
    .dwCompressionCaps = 0x17,
    .dwCommandCaps = 0x35,
    .dwDeviceFlags = 0x040C0632,
    .dwEncapsulatorWord6 = 15,
    .dataPath = {.dwWord1 = 2616, .dwWord2 = 1},
    .paperBins = {.dwBinMask = 0xF0800000,
                  .dwDefaultBin = 0x80000000,
                  .bins = {
                      // mask bit   DEVMODE bin  string
                      {0x20000000, 1, 358},
                      {0x10000000, 2, 359},
                      {0x00800000, 4, 355},
                      {0x80000000, 7, 360},
                      {0x40000000, 3, 361},
                      {0x01000000, 5, 357},
                      {0x08000000, 9, 353},
                      {0x04000000, 10, 354},
                      kEndOfBins, kEndOfBins, kEndOfBins, kEndOfBins,
                      kEndOfBins, kEndOfBins, kEndOfBins, kEndOfBins,
                  }},
    .wCustomMinWidth = 9449,
    .wCustomMaxWidth = 31200,
    .dwCustomMinHeight = 13984,
    .dwCustomMaxHeight = 45600,
    .links = {u"QELTADRV.HLP", u"QELTADRV.HLP"},
    .reserved = {},
    .video = {},
    .wDropVolumeId = 1,
    .wGrayCodeSupported = 1,
    .dwTrailingMagic = kCapTrailingMagic,
};

// Lengths are in 1/2400 inch. The row 31200 x 45600, or 13 x 19 inches, matches the custom maximum
// in kDevice; the 40800 x 52800 and 39680 x 56112 rows lie beyond it and carry margins of 1200 on
// all four sides. The QX5 rows cannot stand in for these: the top margin there is 96 instead of
// 280, and id 3 is 28064 high instead of 28056. Every row here turns by 90 degrees in landscape.
constexpr PAPERENTRY kPapers[] = {
    // id  DEVMODE string  width  height  minimum margins L, R, T, B  margins L, R, T, B  rotation
    Paper(0, 1, 416, 20400, 26400, {600, 600, 280, 1200}, {600, 600, 280, 1200}, 0, 90),
    Paper(20, 3, 438, 26400, 40800, {624, 624, 280, 1200}, {624, 624, 280, 1200}, 0, 90),
    Paper(3, 9, 419, 19840, 28056, {320, 320, 280, 1200}, {320, 320, 280, 1200}, 0, 90),
    Paper(21, 8, 439, 28056, 39680, {492, 492, 280, 1200}, {492, 492, 280, 1200}, 0, 90),
    Paper(4, 11, 420, 13984, 19840, {304, 304, 280, 1200}, {304, 304, 280, 1200}, 0, 90),
    Paper(22, 12, 440, 24280, 34392, {492, 492, 280, 1200}, {492, 492, 280, 1200}, 0, 90),
    Paper(5, 13, 421, 17192, 24280, {308, 308, 280, 1200}, {308, 308, 280, 1200}, 0, 90),
    Paper(27, 6, 446, 13200, 20400, {488, 488, 280, 1200}, {488, 488, 280, 1200}, 0, 90),
    Paper(2, 7, 418, 17400, 25200, {604, 604, 280, 1200}, {604, 604, 280, 1200}, 0, 90),
    Paper(1, 5, 417, 20400, 33600, {600, 600, 280, 1200}, {600, 600, 280, 1200}, 0, 90),
    Paper(23, 282, 442, 31200, 45600, {496, 496, 280, 1200}, {496, 496, 280, 1200}, 0, 90),
    Paper(13, 269, 429, 9920, 13984, {320, 320, 280, 1200}, {320, 320, 280, 1200}, 0, 90),
    Paper(11, 267, 427, 9600, 14400, {320, 320, 280, 1200}, {320, 320, 280, 1200}, 0, 90),
    Paper(12, 268, 428, 12000, 19200, {304, 304, 280, 1200}, {304, 304, 280, 1200}, 0, 90),
    Paper(29, 24, 448, 40800, 52800, {1200, 1200, 1200, 1200}, {1200, 1200, 1200, 1200}, 0, 90),
    Paper(30, 289, 449, 39680, 56112, {1200, 1200, 1200, 1200}, {1200, 1200, 1200, 1200}, 0, 90),
    // The user-defined size: only its margins count.
    Paper(35, 303, 463, 0, 0, {480, 480, 280, 1200}, {480, 480, 280, 1200}, 0, 90),
};

// Only dwUIFlags sets this apart from the QX5 settings: 0x00000100 is set and 0x00800000 is clear.
constexpr UISETTINGS kUISettings = {
    .wPageTemplates = {3300, 3401, 3600, 3700, 0},
    .wDialogTemplate = 4101,
    .dwUIFlags = 0x006FF1D1,
    .dwClassFlags = 0x00010001,
    .dwDeviceSettingFlags = 0xC000C000,
    .szPersonality = u"PCL",
    .dwPrintRate = 12,
    .dwNUp = 6,
    .dwStaple = 0,
    .dwCollate = 1,
    .dwColour = 1,
};

// Configuration blocks only the QX7 sends.
constexpr EscapeSnippet kModelEscapes[] = {
    {96, "\033*o5W\x0A\x0A\x00\x00\x01"sv},
    {97, "\033*o5W\x0A\x0A\x00\x00\x02"sv},
    {98, "\033*o5W\x0A\x0A\x00\x00\x03"sv},
    {99, "\033*o5W\x0A\x0B\x00\x00\x00"sv},
    {100, "\033*o5W\x0A\x0B\x00\x00\x01"sv},
    {101, "\033*o5W\x0A\x0C\x00\x00\x01"sv},
    {105, "\033*o5W\x08\x02\x00\x00\x00"sv},
    {106, "\033*o13W\x0B\x80\x00\x00\x00"sv},
};

// The eight rows of kModelEscapes come on top of the 61 shared ones, under ids the shared list
// leaves free. Seven take ten bytes and one takes eleven, 81 in all. Their sv suffix matters: it
// keeps the zero bytes that a plain C string would end at. As the Shared functions run at program
// start, static initialisers in other source files must not read this object.
const ModelTables kQx7 = {
    .baseId = 10300,
    .modelName = u"KV QX7 Series Printer",
    .device = kDevice,
    .papers = kPapers,
    .media = SharedMediaRows(),
    .printModeKinds = SharedPrintModeKinds(),
    .printModeLayout = SharedPrintModeLayout(),
    .uiSettings = kUISettings,
    .escapes = SharedEscapes(),
    .modelEscapes = kModelEscapes,
    .hackerMenu = SharedHackerMenu(),
    .trayPaperSizes = SharedTrayPaperSizes(),
    .trayPaperTypes = SharedTrayPaperTypes(),
    .binaryResources = SharedBinaryResources(),
};

} // namespace

// Returns the static object itself; it lives as long as the program.
const ModelTables& Qx7Tables()
{
    return kQx7;
}

} // namespace qx::capdata
