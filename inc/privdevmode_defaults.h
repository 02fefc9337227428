#pragma once
// The driver's default job record, the one definition both the driver entry and the user
// interface build it from: A4 in a metric country, else Letter; the device name cut to 31
// characters. The default paper source and the device-text switch stay 0; the user
// interface sets the model's own bin and allows device text.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "inc/privdevmode.h"

namespace qx::devmode {

// Orientation, paper size, length and width, copies, default source, print quality, colour,
// duplex, y resolution, TrueType option, collate, ICM method and intent, media and dither
// type. The scale flag stays off although the scale is set.
inline constexpr DWORD kDefaultFields = 0x0780FF0F;

// The paper-dependent values of the default.
struct DefaultPaper {
    SHORT paperSize;
    SHORT lengthTenthsMM;
    SHORT widthTenthsMM;
    WORD customHeight; // 300-dpi dots
    WORD customWidth;
    WORD units; // 0 millimetres, 1 inches
    WORD printableHeight;
    WORD leftMargin;
    WORD pageWidth;
    WORD pageHeight;
};

inline constexpr DefaultPaper kDefaultA4{9, 2969, 2099, 3507, 2480, 0, 3321, 39, 2478, 3507};
inline constexpr DefaultPaper kDefaultLetter{1, 2794, 2159, 3300, 2550, 1, 3138, 75, 2550, 3300};
inline constexpr WORD kDefaultPrintableWidth = 2400;
inline constexpr WORD kDefaultTopMargin = 12;
inline constexpr WORD kDefaultResolution = 300;

inline WORD DefaultDotsToMillimetres(WORD dots)
{
    return static_cast<WORD>(dots * 254 / 3000);
}

// Copies at most capacity - 1 characters into the text field at `offset`; the field is zero
// beforehand. Text fields sit unaligned in the packed record: they are written as bytes.
inline void PutDefaultText(PRIVDEVMODE& record, size_t offset, size_t capacity, std::u16string_view text)
{
    std::memcpy(reinterpret_cast<BYTE*>(&record) + offset, text.data(),
                std::min(text.size(), capacity - 1) * sizeof(WCHAR));
}

inline void FillDefaultPublicPart(DEVMODEW& dm, const DefaultPaper& paper)
{
    dm.dmSpecVersion = kDriverSpecVersion;
    dm.dmDriverVersion = kDriverVersion;
    dm.dmSize = kDevmodePublicSize;
    dm.dmDriverExtra = kDevmodePrivateSize;
    dm.dmFields = kDefaultFields;
    dm.dmOrientation = 1;
    dm.dmPaperSize = paper.paperSize;
    dm.dmPaperLength = paper.lengthTenthsMM;
    dm.dmPaperWidth = paper.widthTenthsMM;
    dm.dmScale = 100;
    dm.dmCopies = 1;
    dm.dmPrintQuality = -1;
    dm.dmColor = 2;
    dm.dmDuplex = 1;
    dm.dmYResolution = -1;
    dm.dmTTOption = 3;
    dm.dmICMMethod = 1;
    dm.dmICMIntent = 2;
    dm.dmMediaType = 1;
    dm.dmDitherType = 1;
}

inline void FillDefaultSettings(PRIVDEVMODE& record, const DefaultPaper& paper)
{
    record.pdmPrintQuality = 1;
    record.pdmMediaType = 3072;
    record.pdmCustomHeight = paper.customHeight;
    record.pdmCustomWidth = paper.customWidth;
    record.pdmReserved2 = 2;
    record.pdmLevels = 0x4442;
    record.pdmUnits = paper.units;
    record.pdmTargetPaper = 3;
    record.pdmPaperSource = 15;
    record.pdmFlags = 0x3A00;
    record.pdmNup = 1;
    record.pdmScale = 100;
    record.pdmWatermarkFlags = 0x200;
    record.pdmTileMask = 0xFFFFFFFF;
    record.pdmWatermarkColor = 0xE0E0E0;
    record.pdmWatermarkSize = 72;
    PutDefaultText(record, offsetof(PRIVDEVMODE, pdmWatermarkText), sizeof record.pdmWatermarkText / sizeof(WCHAR),
                   u"CONFIDENTIAL");
    record.pdmAppFixBits = 0x40000;
    PutDefaultText(record, offsetof(PRIVDEVMODE, pdmAppModule), sizeof record.pdmAppModule / sizeof(WCHAR),
                   u"EXPLORER");
    record.pdmDryTime = 60;
    record.pdmPosterSize = 2;
    record.pdmDuplex = 1;
}

inline void FillDefaultGeometry(PRIVDEVMODE& record, const DefaultPaper& paper)
{
    record.pdmGdiXRes = 0xFFFF;
    record.pdmGdiYRes = 0xFFFF;
    record.pdmPrintableWidth = kDefaultPrintableWidth;
    record.pdmPrintableHeight = paper.printableHeight;
    record.pdmPrintableWidthMm = DefaultDotsToMillimetres(kDefaultPrintableWidth);
    record.pdmPrintableHeightMm = DefaultDotsToMillimetres(paper.printableHeight);
    record.pdmLeftMargin = paper.leftMargin;
    record.pdmTopMargin = kDefaultTopMargin;
    record.pdmPageWidth = paper.pageWidth;
    record.pdmPageHeight = paper.pageHeight;
    record.pdmXRes = kDefaultResolution;
    record.pdmYRes = kDefaultResolution;
}

inline void FillDefaultJobRecord(PRIVDEVMODE& record, const WCHAR* deviceName, bool metric)
{
    std::memset(&record, 0, sizeof record);
    const DefaultPaper& paper = metric ? kDefaultA4 : kDefaultLetter;
    for (size_t i = 0; deviceName != nullptr && i < CCHDEVICENAME - 1 && deviceName[i] != u'\0'; ++i)
        record.dm.dmDeviceName[i] = deviceName[i];
    FillDefaultPublicPart(record.dm, paper);
    record.pdmSignature = kPrivDevmodeSignature;
    FillDefaultSettings(record, paper);
    FillDefaultGeometry(record, paper);
    record.pdmEndSignature = kPrivDevmodeSignature;
}

} // namespace qx::devmode
