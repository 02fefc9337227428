#include "kmd/km_default_devmode.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/spool/winspool.h"

namespace {

constexpr WORD kSpecVersion = 0x401;
constexpr WORD kDriverVersion = 0x4008;
// Orientation, paper size, length and width, copies, default source, print quality, colour,
// duplex, y resolution, TrueType option, collate, ICM method and intent, media and dither
// type. The scale flag stays off although the scale is set.
constexpr DWORD kDefaultFields = 0x0780FF0F;

constexpr SHORT kPortrait = 1;
constexpr SHORT kPaperLetter = 1;
constexpr SHORT kPaperA4 = 9;
constexpr SHORT kColour = 2;
constexpr SHORT kSimplex = 1;
constexpr SHORT kSubstituteDeviceFonts = 3;
constexpr DWORD kIcmNone = 1;
constexpr DWORD kIcmIntent = 2;
constexpr DWORD kMediaStandard = 1;
constexpr DWORD kDitherNone = 1;

// The paper-dependent values of the default, for A4 and for Letter.
struct DefaultPaper {
    SHORT paperSize;
    SHORT lengthTenthsMM;
    SHORT widthTenthsMM;
    WORD customHeight;
    WORD customWidth;
    WORD private244;
    WORD printableHeight;
    WORD offsetX;
    WORD physicalWidth;
    WORD physicalHeight;
};

constexpr DefaultPaper kA4{kPaperA4, 2969, 2099, 3507, 2480, 0, 3321, 39, 2478, 3507};
constexpr DefaultPaper kLetter{kPaperLetter, 2794, 2159, 3300, 2550, 1, 3138, 75, 2550, 3300};

constexpr WORD kPrintableWidth = 2400;
constexpr WORD kOffsetY = 12;
constexpr WORD kDefaultDpi = 300;

WORD DotsToMillimetres(WORD dots)
{
    return static_cast<WORD>(dots * 254 / 3000);
}

void CopyDeviceName(WCHAR* target, const WCHAR* name)
{
    for (size_t i = 0; name != nullptr && i < 31 && name[i] != u'\0'; ++i)
        target[i] = name[i];
}

// A text field of the packed record, which may sit at an odd offset: copied byte-wise.
void CopyText(PRIVDEVMODE& record, size_t offset, size_t capacity, std::u16string_view text)
{
    auto* field = reinterpret_cast<BYTE*>(&record) + offset;
    std::memcpy(field, text.data(), std::min(text.size(), capacity - 1) * sizeof(WCHAR));
}

void FillPublicPart(DEVMODEW& dm, const DefaultPaper& paper)
{
    dm.dmSpecVersion = kSpecVersion;
    dm.dmDriverVersion = kDriverVersion;
    dm.dmSize = kDevmodePublicSize;
    dm.dmDriverExtra = kDevmodePrivateSize;
    dm.dmFields = kDefaultFields;
    dm.dmOrientation = kPortrait;
    dm.dmPaperSize = paper.paperSize;
    dm.dmPaperLength = paper.lengthTenthsMM;
    dm.dmPaperWidth = paper.widthTenthsMM;
    dm.dmScale = 100;
    dm.dmCopies = 1;
    dm.dmDefaultSource = 0;
    dm.dmPrintQuality = -1;
    dm.dmColor = kColour;
    dm.dmDuplex = kSimplex;
    dm.dmYResolution = -1;
    dm.dmTTOption = kSubstituteDeviceFonts;
    dm.dmCollate = 0;
    dm.dmICMMethod = kIcmNone;
    dm.dmICMIntent = kIcmIntent;
    dm.dmMediaType = kMediaStandard;
    dm.dmDitherType = kDitherNone;
}

void FillPageSettings(PRIVDEVMODE& record, const DefaultPaper& paper)
{
    record.wPrintQuality = 1;
    record.wMediaId = 3072;
    record.wCustomHeight = paper.customHeight;
    record.wCustomWidth = paper.customWidth;
    record.wToneSetting = 2;
    record.dwColorAdjust = 0x4442;
    record.wPrivate244 = paper.private244;
    record.wTargetPaperSize = 3;
    record.wPrivate250 = 15;
    record.wLayout = kLayoutNormal;
    record.wJobFlags = 0x3A00;
    record.bNupCode = 1;
    record.wScale = 100;
    record.dwTileMask = 0xFFFFFFFF;
}

void FillWatermark(PRIVDEVMODE& record)
{
    record.wWatermarkField259 = 0x200;
    record.dwWatermarkColor = 0xE0E0E0;
    record.wWatermarkSize = 72;
    CopyText(record, offsetof(PRIVDEVMODE, szWatermarkText), sizeof record.szWatermarkText / sizeof(WCHAR), u"CONFIDENTIAL");
}

void FillDeviceSettings(PRIVDEVMODE& record, const DefaultPaper& paper)
{
    record.dwAppFixBits = 0x40000;
    CopyText(record, offsetof(PRIVDEVMODE, szAppModule), sizeof record.szAppModule / sizeof(WCHAR), u"EXPLORER");
    record.wPrivate930 = 60;
    record.wPosterSize = 2;
    record.wDuplexRequest = 1;
    record.wGdiXResolution = 0xFFFF;
    record.wGdiYResolution = 0xFFFF;
    PAGEGEOMETRY& page = record.pageGeometry;
    page.wPrintableWidth = kPrintableWidth;
    page.wPrintableHeight = paper.printableHeight;
    page.wWidthMM = DotsToMillimetres(page.wPrintableWidth);
    page.wHeightMM = DotsToMillimetres(page.wPrintableHeight);
    page.wOffsetX = paper.offsetX;
    page.wOffsetY = kOffsetY;
    page.wPhysicalWidth = paper.physicalWidth;
    page.wPhysicalHeight = paper.physicalHeight;
    record.wXDpi = kDefaultDpi;
    record.wYDpi = kDefaultDpi;
}

} // namespace

void KMDefaultDevmode(PRIVDEVMODE* devmode, const WCHAR* deviceName, BOOL metric)
{
    if (devmode == nullptr)
        return;
    std::memset(devmode, 0, sizeof *devmode);
    const DefaultPaper& paper = metric ? kA4 : kLetter;
    CopyDeviceName(devmode->dm.dmDeviceName, deviceName);
    FillPublicPart(devmode->dm, paper);
    devmode->dwSignature = kPrivDevmodeSignature;
    FillPageSettings(*devmode, paper);
    FillWatermark(*devmode);
    FillDeviceSettings(*devmode, paper);
    devmode->dwSignature2 = kPrivDevmodeSignature;
}

DWORD KMIsMetric(HANDLE printer)
{
    DWORD type = 0;
    DWORD value = 0;
    DWORD read = 0;
    const DWORD result = GetPrinterDataW(printer, u"MetricSystem", &type, reinterpret_cast<BYTE*>(&value),
                                         sizeof value, &read);
    return result == ERROR_SUCCESS && read == sizeof value ? value : 0;
}
