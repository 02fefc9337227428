/*
 * Converts job settings between the driver's DEVMODE and the wider settings image, and adjusts an
 * image for two oversize papers. Public fields are assigned one by one because their widths
 * differ. Most private fields are copied as byte runs from tables of DEVMODE offsets, with the
 * mirror distance added on the image side. Fields whose meaning or place differs, such as the
 * paper source and the GDI resolution, are handled by name after that. A field added to one
 * conversion needs its counterpart in the other, or a round trip loses it.
 */
#include "ui/driverui/devmode/settings_image.h"

#include <cstring>

#include "ui/driverui/capability_access.h"

namespace {

// One offset serves both directions: pdmLayout, at 252 in the DEVMODE, is found at 252 + 1040 =
// 1292 in the image.
struct Span {
    size_t offset; // in the DEVMODE
    size_t bytes;
};

// The private fields both conversions carry as they are, by DEVMODE offset: everything from
// the print quality to the duplex word except the reserved bytes, the paper-size copy and
// source, the application fix bits and the three strings.
constexpr Span kPlainFields[] = {
    {offsetof(PRIVDEVMODE, pdmPrintQuality), 14},  // quality .. pdmReserved2
    {offsetof(PRIVDEVMODE, pdmLevels), 8},         // levels, units, target paper
    {offsetof(PRIVDEVMODE, pdmLayout), 10},        // layout .. pdmReserved4
    {offsetof(PRIVDEVMODE, pdmTileMask), 4},
    {offsetof(PRIVDEVMODE, pdmWatermarkStyle), 8}, // style, colour, size
    {offsetof(PRIVDEVMODE, pdmAppFixValue), 4},
    {offsetof(PRIVDEVMODE, pdmPageOrder), 13},     // page order .. duplex
};

// Kept apart from the plain runs because these copies stop at the terminator. What follows it in
// the target stays: zeros in a fresh image, older characters in a DEVMODE.
constexpr Span kTextFields[] = {
    {offsetof(PRIVDEVMODE, pdmWatermarkFont), sizeof(PRIVDEVMODE::pdmWatermarkFont)},
    {offsetof(PRIVDEVMODE, pdmWatermarkText), sizeof(PRIVDEVMODE::pdmWatermarkText)},
    {offsetof(PRIVDEVMODE, pdmAppModule), sizeof(PRIVDEVMODE::pdmAppModule)},
};

const BYTE* Bytes(const void* record)
{
    return static_cast<const BYTE*>(record);
}

BYTE* Bytes(void* record)
{
    return static_cast<BYTE*>(record);
}

// Copies a UTF-16 field up to and with its terminator, never past the field.
void CopyText(BYTE* target, const BYTE* source, size_t bytes)
{
    // Works byte by byte because the strings can lie at odd offsets, the watermark font at 1309 in
    // the image for one. A field with no terminator is copied whole and stays unterminated.
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        target[i] = source[i];
        target[i + 1] = source[i + 1];
        if (source[i] == 0 && source[i + 1] == 0)
            return;
    }
}

// The field of `bytes` at `offset` of the DEVMODE and at its mirror place in the image.
void CopyFields(BYTE* target, size_t targetShift, const BYTE* source, size_t sourceShift, bool texts)
{
    // One of the two shifts is 0 and the other 1040, depending on which side is the image.
    for (const Span& span : kPlainFields)
        std::memcpy(target + span.offset + targetShift, source + span.offset + sourceShift, span.bytes);
    if (!texts)
        return;
    for (const Span& span : kTextFields)
        CopyText(target + span.offset + targetShift, source + span.offset + sourceShift, span.bytes);
}

// Both ends count as bins. Anything else, such as the user bin 260, makes the conversions take the
// private paper source instead. The LONG parameter accepts the DEVMODE's SHORT as well as the
// image's widened field.
bool IsBin(LONG source)
{
    return source >= 1 && source <= 15;
}

} // namespace

void DevmodeToSettings(SHEETSETTINGS* image, const DEVMODEW* dm)
{
    // Fields not assigned below depend on this clearing: the device, printer and port names, the
    // reserved words, the application fix bits, and the private paper-size copy and paper source
    // all stay zero.
    std::memset(image, 0, sizeof *image);
    const PRIVDEVMODE& record = *reinterpret_cast<const PRIVDEVMODE*>(dm);
    image->dmSpecVersion = dm->dmSpecVersion;
    image->dmDriverVersion = dm->dmDriverVersion;
    // These sizes describe the image and not the source DEVMODE: the public part ends where the
    // printer name starts, at 238, and 1984 - 238 = 1746 bytes follow.
    image->dmSize = offsetof(SHEETSETTINGS, ssPrinterName);
    image->dmDriverExtra = kSettingsImageSize - offsetof(SHEETSETTINGS, ssPrinterName);
    image->dmFields = dm->dmFields;
    image->dmOrientation = dm->dmOrientation;
    image->dmPaperSize = dm->dmPaperSize;
    image->dmPaperLength = dm->dmPaperLength;
    image->dmPaperWidth = dm->dmPaperWidth;
    image->dmScale = dm->dmScale;
    image->dmCopies = dm->dmCopies;
    // With a public source of 260 and a private source of 11 the image shows 11. The image's own
    // private source stays 0.
    image->dmDefaultSource = IsBin(dm->dmDefaultSource) ? dm->dmDefaultSource : static_cast<SHORT>(record.pdmPaperSource);
    image->dmPrintQuality = dm->dmPrintQuality;
    image->dmColor = dm->dmColor;
    image->dmDuplex = dm->dmDuplex;
    // The DEVMODE field is signed, so -1 widens to -1 and not to 65535.
    image->dmYResolution = dm->dmYResolution;
    image->dmTTOption = dm->dmTTOption;
    image->dmCollate = dm->dmCollate;
    std::memcpy(image->dmFormName, dm->dmFormName, sizeof image->dmFormName);
    image->dmLogPixels = dm->dmLogPixels;
    image->dmBitsPerPel = dm->dmBitsPerPel;
    image->dmPelsWidth = dm->dmPelsWidth;
    image->dmPelsHeight = dm->dmPelsHeight;
    image->dmNup = dm->dmNup;
    image->dmDisplayFrequency = dm->dmDisplayFrequency;
    image->dmICMMethod = dm->dmICMMethod;
    image->dmICMIntent = dm->dmICMIntent;
    image->dmMediaType = dm->dmMediaType;
    image->dmDitherType = dm->dmDitherType;
    CopyFields(Bytes(image), kSettingsMirrorDistance, Bytes(dm), 0, true);
    // In the image the GDI words take the place of the device-text switch, so the mirror distance
    // does not hold for them and they are copied by name.
    image->priv.pdmGdiXRes = record.pdmGdiXRes;
    image->priv.pdmGdiYRes = record.pdmGdiYRes;
    image->priv.pdmQuickSetMarker = record.pdmQuickSetMarker;
}

void SettingsToDevmode(const SHEETSETTINGS* image, DEVMODEW* dm)
{
    PRIVDEVMODE& record = *reinterpret_cast<PRIVDEVMODE*>(dm);
    // Stops at the terminator, so the rest of the target's name field keeps its bytes.
    CopyText(Bytes(dm->dmDeviceName), Bytes(image->dmDeviceName), sizeof dm->dmDeviceName);
    dm->dmSpecVersion = image->dmSpecVersion;
    dm->dmDriverVersion = image->dmDriverVersion;
    dm->dmFields = image->dmFields;
    // The sizes come from the driver's constants, since the image's own 238 and 1746 would
    // describe the wrong layout.
    dm->dmSize = kDevmodePublicSize;
    dm->dmDriverExtra = kDevmodePrivateSize;
    // The casts keep the low 16 bits, so a value that was widened from a SHORT comes back
    // unchanged, negative ones included.
    dm->dmOrientation = static_cast<SHORT>(image->dmOrientation);
    dm->dmPaperSize = static_cast<SHORT>(image->dmPaperSize);
    dm->dmPaperLength = static_cast<SHORT>(image->dmPaperLength);
    dm->dmPaperWidth = static_cast<SHORT>(image->dmPaperWidth);
    dm->dmScale = static_cast<SHORT>(image->dmScale);
    dm->dmCopies = static_cast<SHORT>(image->dmCopies);
    // Worked out once because the public and the private field must both receive the same bin.
    const SHORT source = static_cast<SHORT>(IsBin(image->dmDefaultSource) ? image->dmDefaultSource
                                                                           : image->priv.pdmPaperSource);
    dm->dmDefaultSource = source;
    dm->dmPrintQuality = static_cast<SHORT>(image->dmPrintQuality);
    dm->dmColor = static_cast<SHORT>(image->dmColor);
    dm->dmDuplex = static_cast<SHORT>(image->dmDuplex);
    dm->dmYResolution = static_cast<SHORT>(image->dmYResolution);
    dm->dmTTOption = static_cast<SHORT>(image->dmTTOption);
    dm->dmCollate = static_cast<SHORT>(image->dmCollate);
    std::memcpy(dm->dmFormName, image->dmFormName, sizeof dm->dmFormName);
    dm->dmLogPixels = image->dmLogPixels;
    dm->dmBitsPerPel = image->dmBitsPerPel;
    dm->dmPelsWidth = image->dmPelsWidth;
    dm->dmPelsHeight = image->dmPelsHeight;
    dm->dmNup = image->dmNup;
    dm->dmDisplayFrequency = image->dmDisplayFrequency;
    dm->dmICMMethod = image->dmICMMethod;
    dm->dmICMIntent = image->dmICMIntent;
    dm->dmMediaType = image->dmMediaType;
    dm->dmDitherType = image->dmDitherType;
    // The image never carries a signature, so both marks are written from the constant.
    record.pdmSignature = kPrivDevmodeSignature;
    record.pdmEndSignature = kPrivDevmodeSignature;
    CopyFields(Bytes(dm), 0, Bytes(image), kSettingsMirrorDistance, true);
    // The image has no printable size of its own. A custom size of 3000 by 4000 becomes the
    // printable size too.
    record.pdmPrintableHeight = image->priv.pdmCustomHeight;
    record.pdmPrintableWidth = image->priv.pdmCustomWidth;
    record.pdmGdiXRes = image->priv.pdmGdiXRes;
    record.pdmGdiYRes = image->priv.pdmGdiYRes;
    // Taken from the public field just written, so this must follow that assignment; the copy held
    // in the image is ignored.
    record.pdmPaperSizeCopy = static_cast<WORD>(dm->dmPaperSize);
    record.pdmPaperSource = static_cast<WORD>(source);
    record.pdmQuickSetMarker = image->priv.pdmQuickSetMarker;
}

void FitLayoutToOversizePaper(SHEETSETTINGS& image)
{
    if (image.dmPaperSize != 24 && image.dmPaperSize != 289)
        return;
    SHEETPRIVATE& p = image.priv;
    // The name depends on the current layout, flag bit 0x4 and duplex, so it has to be looked up
    // before the lines below overwrite layout and duplex.
    const WORD layout = CCapabilityAccess::GetLayoutNameId(p.pdmLayout, (p.pdmFlags & 0x4) != 0, p.pdmDuplex != 1);
    if (layout == 3462 || layout == 3463 || layout == 3464)
        return;
    p.pdmPosterSize = 6;
    // A mask of 0xFF becomes 3, and bits above the lowest two are lost.
    p.pdmTileMask &= 3;
    p.pdmLayout = 0x200;
    p.pdmDuplex = 1;
    p.pdmTargetPaper = image.dmPaperSize == 24 ? 3 : 8;
}
