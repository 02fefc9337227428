// Capability data of the QX5.
#include "capdb/data/model_tables.h"
#include "capdb/data/record_builders.h"

namespace qx::capdata {
namespace {

// Builds the constant records of one model and hands them out as a single ModelTables through
// Qx5Tables. The device record, paper list and UI settings are this model's own; media, print
// modes, escapes, menu and tray rows come from the Shared functions, so a change there reaches
// this model too. In the device record, dwBinMask holds the bits 0x80000000, 0x20000000,
// 0x10000000 and 0x00800000; the other four bin rows are listed with their bits clear in the mask.
// kEndOfBins fills the rows after the eight bins.
constexpr DEVICEINFO kQx5Device = {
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
    .dwDeviceFlags = 0x041C0632,
    .dwEncapsulatorWord6 = 15,
    .dataPath = {.dwWord1 = 2616, .dwWord2 = 1},
    .paperBins = {.dwBinMask = 0xB0800000,
                  .dwDefaultBin = 0x80000000,
                  .bins = {
                      // mask bit   DEVMODE bin  string
                      {0x20000000, 1, 362},
                      {0x10000000, 2, 363},
                      {0x00800000, 4, 365},
                      {0x80000000, 7, 360},
                      {0x40000000, 3, 361},
                      {0x01000000, 5, 357},
                      {0x08000000, 9, 353},
                      {0x04000000, 10, 354},
                      kEndOfBins, kEndOfBins, kEndOfBins, kEndOfBins,
                      kEndOfBins, kEndOfBins, kEndOfBins, kEndOfBins,
                  }},
    .wCustomMinWidth = 7200,
    .wCustomMaxWidth = 20400,
    .dwCustomMinHeight = 12000,
    .dwCustomMaxHeight = 33600,
    .links = {u"QELTADRV.HLP", u"QELTADRV.HLP"},
    .reserved = {},
    .video = {},
    .wDropVolumeId = 1,
    .wGrayCodeSupported = 1,
    .dwTrailingMagic = kCapTrailingMagic,
};

// Lengths are in 1/2400 inch, so 20400 x 26400 is 8.5 x 11 inches. With side margins of 600 that
// page keeps 19200 units, or 8 inches, of printable width. The smallest row, 7200 x 12000, and the
// largest, 20400 x 33600, equal the custom-size limits in kQx5Device; keep the two in step when
// rows change.
constexpr PAPERENTRY kQx5Papers[] = {
    // id  DEVMODE string  width  height  minimum margins L, R, T, B  margins L, R, T, B  rotation
    Paper(0, 1, 416, 20400, 26400, {600, 600, 96, 1200}, {600, 600, 96, 1200}, 0, 90),
    Paper(3, 9, 419, 19840, 28064, {304, 304, 96, 1200}, {304, 304, 96, 1200}, 0, 90),
    Paper(4, 11, 420, 13984, 19840, {304, 304, 96, 1200}, {304, 304, 96, 1200}, 0, 90),
    Paper(5, 13, 421, 17192, 24280, {300, 300, 96, 1200}, {300, 300, 96, 1200}, 0, 90),
    Paper(27, 6, 446, 13200, 20400, {304, 304, 96, 1200}, {304, 304, 96, 1200}, 0, 90),
    Paper(2, 7, 418, 17400, 25200, {604, 604, 96, 1200}, {604, 604, 96, 1200}, 0, 90),
    Paper(1, 5, 417, 20400, 33600, {600, 600, 96, 1200}, {600, 600, 96, 1200}, 0, 90),
    Paper(13, 269, 429, 9920, 13984, {304, 304, 96, 1200}, {304, 304, 96, 1200}, 0, 90),
    Paper(10, 266, 426, 7200, 12000, {304, 304, 96, 1200}, {304, 304, 96, 1200}, 0, 90),
    Paper(11, 267, 427, 9600, 14400, {304, 304, 96, 1200}, {304, 304, 96, 1200}, 0, 90),
    Paper(12, 268, 428, 12000, 19200, {304, 304, 96, 1200}, {304, 304, 96, 1200}, 0, 90),
    Paper(14, 270, 430, 9448, 13984, {308, 308, 96, 1200}, {308, 308, 96, 1200}, 0, 90),
    // These sizes turn the other way in landscape.
    Paper(8, 27, 424, 10392, 20784, {300, 300, 96, 1200}, {300, 300, 96, 1200}, 0, 270),
    Paper(33, 28, 452, 15304, 21632, {300, 300, 96, 1200}, {300, 300, 96, 1200}, 0, 270),
    Paper(9, 31, 425, 10768, 15304, {304, 304, 96, 1200}, {304, 304, 96, 1200}, 0, 270),
    Paper(7, 263, 423, 10504, 13800, {300, 300, 96, 1200}, {300, 300, 96, 1200}, 0, 270),
    Paper(6, 20, 422, 9896, 22800, {300, 300, 96, 1200}, {300, 300, 96, 1200}, 0, 270),
    Paper(32, 37, 451, 9280, 18000, {300, 300, 96, 1200}, {300, 300, 96, 1200}, 0, 270),
    Paper(31, 290, 450, 10500, 14400, {298, 298, 96, 1200}, {298, 298, 96, 1200}, 0, 270),
    // The user-defined size: only its margins count.
    Paper(35, 303, 463, 0, 0, {600, 600, 96, 1200}, {600, 600, 96, 1200}, 0, 90),
};

// Differs from the QX7 settings in dwUIFlags alone: bit 0x00800000 is set here and bit 0x00000100
// is clear.
constexpr UISETTINGS kQx5UISettings = {
    .wPageTemplates = {3300, 3401, 3600, 3700, 0},
    .wDialogTemplate = 4101,
    .dwUIFlags = 0x00EFF0D1,
    .dwClassFlags = 0x00010001,
    .dwDeviceSettingFlags = 0xC000C000,
    .szPersonality = u"PCL",
    .dwPrintRate = 12,
    .dwNUp = 6,
    .dwStaple = 0,
    .dwCollate = 1,
    .dwColour = 1,
};


// The Shared functions are not constexpr, so this object may be filled only at program start. A
// static initialiser in another source file must not count on its contents. The empty modelEscapes
// leaves the model with just the 61 shared snippets.
const ModelTables kQx5 = {
    .baseId = 10800,
    .modelName = u"KV QX5 Printer",
    .device = kQx5Device,
    .papers = kQx5Papers,
    .media = SharedMediaRows(),
    .printModeKinds = SharedPrintModeKinds(),
    .printModeLayout = SharedPrintModeLayout(),
    .uiSettings = kQx5UISettings,
    .escapes = SharedEscapes(),
    .modelEscapes = {},
    .hackerMenu = SharedHackerMenu(),
    .trayPaperSizes = SharedTrayPaperSizes(),
    .trayPaperTypes = SharedTrayPaperTypes(),
    .binaryResources = SharedBinaryResources(),
};

} // namespace

// Gives a reference to the one static object, so callers neither free it nor need to keep a copy.
const ModelTables& Qx5Tables()
{
    return kQx5;
}

} // namespace qx::capdata
