/*
 * Spells out the stored shape of a printer model's capability tables as structs without behaviour.
 * CAPHEADER announces a row count and byte size for eleven tables, and CapSubId tells which
 * resource holds each one. DEVICEINFO nests several of the smaller records, while papers, media,
 * print modes and trays have a record type for a single row. The assertions at the end tie the
 * sizes and chosen offsets to fixed numbers, so an edit that shifts one of those stops the build.
 */
#pragma once
// The records of a printer model's capability data, as stored in QELTAMON's type-555
// resources and as handed across library boundaries. Every record is packed and
// little-endian; tables are loaded by exact byte size, so these layouts are the contract.
#include <cstddef>

#include "platform/win/types.h"

inline constexpr WORD kCapResourceType = 555;
inline constexpr WORD kCapFormatVersion = 15;
// The pair goes with the first and last DWORD of DEVICEINFO and PrintMode. Stored little-endian,
// 0x87654321 lies in the data as the bytes 21 43 65 87.
inline constexpr DWORD kCapLeadingMagic = 0x87654321;
inline constexpr DWORD kCapTrailingMagic = 0x12345678;

// Sub ids: a table's resource id is the model base id plus one of these.
enum CapSubId : WORD {
    kCapSubHeader = 1,
    kCapSubDeviceInfo = 2,
    kCapSubPrintModes = 3,
    // For a base id of 1000 the media table is resource 1004. These numbers do not follow the
    // field order of CAPHEADER, where papers come before media, so one cannot be used as an index
    // into the other.
    kCapSubMedia = 4,
    kCapSubPapers = 5,
    kCapSubUISettings = 6,
    kCapSubEscapeTable = 7,
    kCapSubEscapeBlob = 8,
    kCapSubPrinterBitmap = 9, // an ordinary bitmap resource, not type 555
    kCapSubHackerMenu = 10,
    kCapSubTrayPaperSizes = 11,
    kCapSubTrayPaperTypes = 12,
    kCapSubBinaryResources = 13,
};

inline constexpr size_t kEscapeRowCount = 112;
// This and the next three constants size arrays inside stored records, so changing one changes the
// record: 16 bins of 8 bytes after two DWORDs make the 136 bytes of PAPERBININFO.
inline constexpr size_t kPaperBinRowCount = 16;
inline constexpr size_t kVideoRowCount = 20;
inline constexpr size_t kPrintModePlaneCount = 6;
inline constexpr size_t kPaperListMaxIds = 51;

#pragma pack(push, 1)

// Row count and byte size of one table, as the header announces it.
struct CAPTABLESIZE {
    WORD wCount;
    // As a WORD, this limits an announced table to 65535 bytes.
    WORD wByteSize;
};

// Two WORDs and eleven 4-byte pairs, 4 + 11 × 4 = 48 bytes. The header itself and the printer
// bitmap have a sub id but no pair here.
struct CAPHEADER {
    WORD wVersion;
    WORD wHeaderSize;
    CAPTABLESIZE deviceInfo;
    CAPTABLESIZE printModes;
    CAPTABLESIZE papers;
    CAPTABLESIZE media;
    CAPTABLESIZE escapeTable;
    CAPTABLESIZE escapeBlob;
    CAPTABLESIZE uiSettings;
    CAPTABLESIZE hackerMenu;
    CAPTABLESIZE trayPaperSizes;
    CAPTABLESIZE trayPaperTypes;
    CAPTABLESIZE binaryResources;
};

// Page geometry: 1/2400 inch as stored, dots of the asked resolution when handed out.
struct PAPERFORMAT {
    // A width of 8.5 inches is stored as 20400 and becomes 20400 × 600 / 2400 = 5100 dots at 600
    // dpi. The same fields carry both units, so a holder has to know whether the record has been
    // converted yet.
    DWORD dwWidth;
    DWORD dwHeight;
    WORD wMinLeftMargin;
    WORD wMinRightMargin;
    WORD wMinTopMargin;
    WORD wMinBottomMargin;
    WORD wLeftMargin;
    WORD wRightMargin;
    WORD wTopMargin;
    WORD wBottomMargin;
    SHORT sPortraitRotation;
    SHORT sLandscapeRotation;
};

struct PAPERENTRY {
    SHORT sPaperId;
    SHORT sDevModePaper;
    SHORT sStringId;
    // Three SHORTs put this at offset 6, so its DWORDs are not 4-byte aligned. Read them through
    // the packed struct or copy them out, not through a plain DWORD pointer.
    PAPERFORMAT format;
    WORD wRenderListScale;
};

struct PAPERLIST {
    // Chosen by the caller before the list is asked for. BookletSheetOf then bounds its scan by
    // both wCount and kPaperListMaxIds, so a larger count cannot lead it past the array.
    WORD wSelector;
    WORD wCount;
    DWORD dwPaperIds[kPaperListMaxIds];
    BYTE reserved[2]; // the record is 210 bytes; its fields fill 208
};

struct PAPERRANGE {
    WORD wMinWidth;
    WORD wMaxWidth;
    WORD wMinHeight;
    // The only DWORD of the four limits, which makes the record 10 bytes rather than 8.
    DWORD dwMaxHeight;
};

struct PAPERBINENTRY {
    DWORD dwBinMask;
    SHORT sDevModeBin;
    WORD wStringId;
};

struct PAPERBININFO {
    DWORD dwBinMask;
    DWORD dwDefaultBin;
    // All sixteen rows are stored and no field counts the used ones, so the record's size does not
    // depend on the model.
    PAPERBINENTRY bins[kPaperBinRowCount];
};

struct LINKINFO {
    // The layout needs a 2-byte WCHAR: 2 × 40 × 2 = 160 bytes. A 4-byte character type would fail
    // the size assertion.
    WCHAR szHelpFile[40];
    WCHAR szHelpFile2[40];
};

struct VIDEOENTRY {
    WCHAR szName[14];
    DWORD dwId;
};

struct BASICINFO {
    SHORT sBasicWord1;
    SHORT sBasicWord2;
    DWORD dwDeviceKind;
    DWORD dwBasicDword4;
    DWORD dwBasicDword5;
    DWORD dwBlock1[4];
    DWORD dwBlock2[4];
};

struct DEFAULTS {
    DWORD dwPrintModeSelector;
};

// Shares most of its values with DEVICEINFO but not their order: there the kind comes first and
// wCooldotIndex sits in the middle. Values have to be carried over field by field, not as one
// block.
struct EncapsulatorData {
    DWORD dwCapsA;
    DWORD dwWord2;
    DWORD dwCompressionCaps;
    DWORD dwCommandCaps;
    DWORD dwDeviceFlags;
    DWORD dwWord6;
    BYTE untouched[4];
    DWORD dwEncapsulatorKind;
};

struct DataCommPathData {
    DWORD dwWord1;
    DWORD dwWord2;
};

struct DEVICEINFO {
    DWORD dwLeadingMagic;
    BASICINFO basic;
    DEFAULTS defaults;
    DWORD dwEncapsulatorKind;
    DWORD dwCapsA;
    DWORD dwEncapsulatorWord2;
    // This lone WORD at offset 68 moves the next DWORD to 70, and the DWORDs after it stay off
    // 4-byte alignment down to the trailing magic at 1050.
    WORD wCooldotIndex;
    DWORD dwCompressionCaps;
    DWORD dwCommandCaps;
    DWORD dwDeviceFlags;
    DWORD dwEncapsulatorWord6;
    DataCommPathData dataPath;
    PAPERBININFO paperBins;
    WORD wCustomMinWidth; // custom limits in 1/2400 inch
    WORD wCustomMaxWidth;
    // Heights are DWORDs while widths are WORDs: a WORD in 1/2400 inch ends at 65535, about 27.3
    // inches.
    DWORD dwCustomMinHeight;
    DWORD dwCustomMaxHeight;
    LINKINFO links;
    BYTE reserved[4];
    VIDEOENTRY video[kVideoRowCount];
    WORD wDropVolumeId;
    WORD wGrayCodeSupported;
    DWORD dwTrailingMagic;
};

// A row does not say how many follow, so the count has to come from elsewhere, such as the
// header's media pair; 5 rows take 100 bytes.
struct MEDIAENTRY {
    WORD wMediaId;
    WORD wStringId;
    WORD wCooldotId;
    WORD wMediaGroup;
    DWORD dwQuality[3];
};
// A media table is its rows laid end to end; callers pass the first.
using MEDIATABLE = MEDIAENTRY;

struct PRINTMODEPLANE {
    DWORD dwPlane; // 0 black, 2/4/6 colour planes, 8 unused slot
    WORD wXResolution;
    WORD wYResolution;
    WORD wFormat;
};

struct PrintMode {
    DWORD dwLeadingMagic;
    WORD wBlackXRes;
    WORD wBlackYRes;
    WORD wBlackPrimary;
    WORD wColourXRes;
    WORD wColourYRes;
    WORD wBandFormat;
    WORD wWordC;
    DWORD dwBlackFilterMode;
    DWORD dwQualityEscape;
    WORD wWordD;
    BYTE reserved1[14];
    // All six slots are stored whatever this count says. They run from offset 44 to 104, and the
    // two reserved bytes after them put dwFlags at 106.
    WORD wPlaneCount;
    PRINTMODEPLANE planes[kPrintModePlaneCount];
    BYTE reserved2[2];
    DWORD dwFlags;
    BYTE reserved3[16];
    DWORD dwTrailingMagic;
};

struct UISETTINGS {
    // Five slots hold four ids and the closing zero.
    WORD wPageTemplates[5]; // zero-terminated
    WORD wDialogTemplate;
    DWORD dwUIFlags;
    DWORD dwClassFlags;
    DWORD dwDeviceSettingFlags;
    WCHAR szPersonality[8];
    DWORD dwPrintRate;
    DWORD dwNUp;
    DWORD dwStaple;
    DWORD dwCollate;
    DWORD dwColour;
};

struct EscapeEntry {
    WORD wOffset;
    WORD wLength;
};

// Setting byte of a hidden-menu switch: 0xFF not offered; bit 0 default, bit 4 needs log-off.
struct HACKERMENUENTRY {
    WORD wStringId;
    WCHAR szValueName[40];
    // Test for 0xFF before looking at single bits, since it has both of them set. 0x11 means on by
    // default and needing a log-off; 0x10 means off by default with the same need.
    BYTE bWin9x;
    BYTE bWinNT;
};

// Packing keeps a row at 3 bytes, so every second row starts at an odd offset; with normal
// alignment it would be 4 and the table would be read out of step.
struct TRAYINFO {
    WORD wId;
    BYTE bTrayBits;
};

struct BINARYRESENTRY {
    WORD wResourceId;
    // A DWORD, so a binary resource can be larger than the 65535 bytes a CAPTABLESIZE can
    // announce.
    DWORD dwByteSize;
};

struct Res_2d {
    SHORT x;
    SHORT y;
};

struct PaperTypeandPQ {
    SHORT sMediaId;
    BYTE bQualityBits;
};

struct Version {
    DWORD dwVersion;
};

#pragma pack(pop)

static_assert(sizeof(CAPTABLESIZE) == 4);
static_assert(sizeof(CAPHEADER) == 48);
// Size checks alone would miss two fields of equal size changing places, so offsets are pinned as
// well. Not every field is covered: a new or moved one needs its own check.
static_assert(offsetof(CAPHEADER, deviceInfo) == 4 && offsetof(CAPHEADER, printModes) == 8);
static_assert(offsetof(CAPHEADER, papers) == 12 && offsetof(CAPHEADER, media) == 16);
static_assert(offsetof(CAPHEADER, escapeTable) == 20 && offsetof(CAPHEADER, escapeBlob) == 24);
static_assert(offsetof(CAPHEADER, uiSettings) == 28 && offsetof(CAPHEADER, hackerMenu) == 32);
static_assert(offsetof(CAPHEADER, trayPaperSizes) == 36 && offsetof(CAPHEADER, trayPaperTypes) == 40);
static_assert(offsetof(CAPHEADER, binaryResources) == 44);

static_assert(sizeof(PAPERFORMAT) == 28);
static_assert(offsetof(PAPERFORMAT, wMinLeftMargin) == 8 && offsetof(PAPERFORMAT, wLeftMargin) == 16);
static_assert(offsetof(PAPERFORMAT, sPortraitRotation) == 24);
static_assert(sizeof(PAPERENTRY) == 36);
static_assert(offsetof(PAPERENTRY, format) == 6 && offsetof(PAPERENTRY, wRenderListScale) == 34);
static_assert(sizeof(PAPERLIST) == 210 && offsetof(PAPERLIST, dwPaperIds) == 4);
static_assert(sizeof(PAPERRANGE) == 10 && offsetof(PAPERRANGE, dwMaxHeight) == 6);
static_assert(sizeof(PAPERBINENTRY) == 8);
static_assert(sizeof(PAPERBININFO) == 136 && offsetof(PAPERBININFO, bins) == 8);
static_assert(sizeof(LINKINFO) == 160);
static_assert(sizeof(VIDEOENTRY) == 32 && offsetof(VIDEOENTRY, dwId) == 28);

static_assert(sizeof(BASICINFO) == 48);
static_assert(offsetof(BASICINFO, dwDeviceKind) == 4 && offsetof(BASICINFO, dwBlock1) == 16);
static_assert(offsetof(BASICINFO, dwBlock2) == 32);
static_assert(sizeof(DEFAULTS) == 4);
static_assert(sizeof(EncapsulatorData) == 32 && offsetof(EncapsulatorData, dwDeviceFlags) == 16);
static_assert(offsetof(EncapsulatorData, dwEncapsulatorKind) == 28);
static_assert(sizeof(DataCommPathData) == 8);

static_assert(sizeof(DEVICEINFO) == 1054);
static_assert(offsetof(DEVICEINFO, basic) == 4 && offsetof(DEVICEINFO, defaults) == 52);
static_assert(offsetof(DEVICEINFO, dwEncapsulatorKind) == 56 && offsetof(DEVICEINFO, dwCapsA) == 60);
static_assert(offsetof(DEVICEINFO, wCooldotIndex) == 68 && offsetof(DEVICEINFO, dwCompressionCaps) == 70);
static_assert(offsetof(DEVICEINFO, dwDeviceFlags) == 78 && offsetof(DEVICEINFO, dataPath) == 86);
static_assert(offsetof(DEVICEINFO, paperBins) == 94 && offsetof(DEVICEINFO, wCustomMinWidth) == 230);
static_assert(offsetof(DEVICEINFO, dwCustomMinHeight) == 234 && offsetof(DEVICEINFO, links) == 242);
static_assert(offsetof(DEVICEINFO, reserved) == 402 && offsetof(DEVICEINFO, video) == 406);
static_assert(offsetof(DEVICEINFO, wDropVolumeId) == 1046 && offsetof(DEVICEINFO, wGrayCodeSupported) == 1048);
static_assert(offsetof(DEVICEINFO, dwTrailingMagic) == 1050);

static_assert(sizeof(MEDIAENTRY) == 20 && offsetof(MEDIAENTRY, dwQuality) == 8);
static_assert(sizeof(PRINTMODEPLANE) == 10);
static_assert(sizeof(PrintMode) == 130);
static_assert(offsetof(PrintMode, wBlackPrimary) == 8 && offsetof(PrintMode, wBandFormat) == 14);
static_assert(offsetof(PrintMode, dwBlackFilterMode) == 18 && offsetof(PrintMode, wWordD) == 26);
static_assert(offsetof(PrintMode, wPlaneCount) == 42 && offsetof(PrintMode, planes) == 44);
static_assert(offsetof(PrintMode, dwFlags) == 106 && offsetof(PrintMode, dwTrailingMagic) == 126);
static_assert(sizeof(UISETTINGS) == 60);
static_assert(offsetof(UISETTINGS, dwUIFlags) == 12 && offsetof(UISETTINGS, dwDeviceSettingFlags) == 20);
static_assert(offsetof(UISETTINGS, szPersonality) == 24 && offsetof(UISETTINGS, dwPrintRate) == 40);
static_assert(offsetof(UISETTINGS, dwColour) == 56);
static_assert(sizeof(EscapeEntry) == 4);
static_assert(sizeof(HACKERMENUENTRY) == 84 && offsetof(HACKERMENUENTRY, bWin9x) == 82);
static_assert(sizeof(TRAYINFO) == 3);
static_assert(sizeof(BINARYRESENTRY) == 6);
static_assert(sizeof(Res_2d) == 4);
static_assert(sizeof(PaperTypeandPQ) == 3);
static_assert(sizeof(Version) == 4);
