#pragma once
// SHEETSETTINGS: the 1984-byte image of the job settings that the settings sheet edits, the
// preview draws and Quick Sets store. The DEVMODE's short public fields are widened to 32
// bits, the printer's name and port follow, and the private part is mirrored 1040 bytes on.
#include <cstddef>

#include "inc/privdevmode.h"

inline constexpr size_t kSettingsImageSize = 1984;
inline constexpr size_t kSettingsMirrorDistance = 1040;

#pragma pack(push, 1)

// The private part as the image carries it (DEVMODE offsets 220..943 at 1260..1983).
struct SHEETPRIVATE {
    DWORD pdmSignature; // never written
    BYTE pdmReserved1;
    WORD pdmPrintQuality;
    WORD pdmMediaType;
    WORD pdmOption9081;
    WORD pdmColorMode;
    WORD pdmCustomHeight;
    WORD pdmCustomWidth;
    WORD pdmReserved2;
    BYTE pdmReserved3;
    DWORD pdmLevels;
    WORD pdmUnits;
    WORD pdmTargetPaper;
    WORD pdmPaperSizeCopy; // written by the settings sheet
    WORD pdmPaperSource;   // read by SettingsToDevmode only
    WORD pdmLayout;
    WORD pdmFlags;
    BYTE pdmNup;
    WORD pdmScale;
    WORD pdmWatermarkFlags;
    BYTE pdmReserved4;
    WORD pdmReserved5;
    DWORD pdmTileMask;
    BYTE pdmReserved6;
    WCHAR pdmWatermarkFont[32];
    WORD pdmWatermarkStyle;
    DWORD pdmWatermarkColor;
    WORD pdmWatermarkSize;
    WCHAR pdmWatermarkText[255];
    DWORD pdmAppFixBits; // carried by Quick Sets only
    DWORD pdmAppFixValue;
    WCHAR pdmAppModule[32];
    WORD pdmPageOrder;
    DWORD pdmBookletFit;
    BYTE pdmOptionsLevel;
    WORD pdmDryTime;
    WORD pdmPosterSize;
    WORD pdmDuplex;
    WORD pdmGdiXRes; // in place of the device-text switch
    WORD pdmGdiYRes;
    DWORD pdmQuickSetMarker;
};

// Starts on a 4-byte boundary like the job record.
struct alignas(4) SHEETSETTINGS {
    WCHAR dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;        // always 238
    WORD dmDriverExtra; // always 1746
    DWORD dmFields;
    LONG dmOrientation;
    LONG dmPaperSize;
    LONG dmPaperLength;
    LONG dmPaperWidth;
    LONG dmScale;
    LONG dmCopies;
    LONG dmDefaultSource;
    LONG dmPrintQuality;
    LONG dmColor;
    LONG dmDuplex;
    LONG dmYResolution;
    LONG dmTTOption;
    LONG dmCollate;
    WCHAR dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmNup;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    WCHAR ssPrinterName[257];
    WCHAR ssPortName[254];
    SHEETPRIVATE priv;
};

#pragma pack(pop)

static_assert(sizeof(SHEETSETTINGS) == kSettingsImageSize);
static_assert(sizeof(SHEETPRIVATE) == 944 - kDevmodePublicSize);
#define QX_SS_AT(field, offset) static_assert(offsetof(SHEETSETTINGS, field) == (offset))
QX_SS_AT(dmSpecVersion, 64);
QX_SS_AT(dmSize, 68);
QX_SS_AT(dmFields, 72);
QX_SS_AT(dmOrientation, 76);
QX_SS_AT(dmDefaultSource, 100);
QX_SS_AT(dmCollate, 124);
QX_SS_AT(dmFormName, 128);
QX_SS_AT(dmLogPixels, 192);
QX_SS_AT(dmBitsPerPel, 194);
QX_SS_AT(dmNup, 206);
QX_SS_AT(dmICMMethod, 214);
QX_SS_AT(dmDitherType, 226);
QX_SS_AT(dmReserved2, 234);
QX_SS_AT(ssPrinterName, 238);
QX_SS_AT(ssPortName, 752);
QX_SS_AT(priv, 1260);
QX_SS_AT(priv.pdmPrintQuality, 1265);
QX_SS_AT(priv.pdmMediaType, 1267);
QX_SS_AT(priv.pdmLevels, 1280);
QX_SS_AT(priv.pdmPaperSizeCopy, 1288);
QX_SS_AT(priv.pdmPaperSource, 1290);
QX_SS_AT(priv.pdmLayout, 1292);
QX_SS_AT(priv.pdmNup, 1296);
QX_SS_AT(priv.pdmTileMask, 1304);
QX_SS_AT(priv.pdmWatermarkFont, 1309);
QX_SS_AT(priv.pdmWatermarkStyle, 1373);
QX_SS_AT(priv.pdmWatermarkText, 1381);
QX_SS_AT(priv.pdmAppFixBits, 1891);
QX_SS_AT(priv.pdmAppFixValue, 1895);
QX_SS_AT(priv.pdmAppModule, 1899);
QX_SS_AT(priv.pdmPageOrder, 1963);
QX_SS_AT(priv.pdmDryTime, 1970);
QX_SS_AT(priv.pdmDuplex, 1974);
QX_SS_AT(priv.pdmGdiXRes, 1976);
QX_SS_AT(priv.pdmGdiYRes, 1978);
QX_SS_AT(priv.pdmQuickSetMarker, 1980);
#undef QX_SS_AT

// Fills the image from a 1508-byte DEVMODE; dmDeviceName stays empty for the caller.
void DevmodeToSettings(SHEETSETTINGS* image, const DEVMODEW* dm);
// Writes the image into a 1508-byte DEVMODE field by field; other bytes keep their contents.
void SettingsToDevmode(const SHEETSETTINGS* image, DEVMODEW* dm);
// Paper sizes 24 and 289 keep only the layouts named 3462, 3463 and 3464: any other becomes
// layout 0x200, one-sided, with poster size 6, the tile mask's low two bits and target paper
// 3 (for size 24) or 8.
void FitLayoutToOversizePaper(SHEETSETTINGS& image);
