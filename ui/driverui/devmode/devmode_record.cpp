/*
 * Recognises, copies and fills the driver's job record, a public DEVMODE followed by a private
 * block with a signature at each end. The validity tests trust the sizes stored in the record, so
 * a record from a buffer of limited length has to pass DevmodeWithin first. Copying maps each
 * record's size to a version and refuses when either is 0. The defaults depend on the user's
 * country and on the model's own bin.
 */
#include "ui/driverui/devmode/devmode_record.h"

#include <algorithm>
#include <cstring>

#include "inc/privdevmode_defaults.h"
#include "inc/vp_cap.h"
#include "platform/store/locale.h"
#include "ui/driverui/devmode/ui_per_printer.h"

namespace {

constexpr WORD kSpecVersion320 = 0x320;
constexpr WORD kSpecVersion400 = 0x400;
constexpr DWORD kSignatureAtEnd = kJobRecordSize - sizeof(DWORD);

// Copies the four bytes out, so the offset need not be aligned; the caller must know that they
// exist.
DWORD WordAt(const DEVMODEW* dm, size_t offset)
{
    DWORD value = 0;
    std::memcpy(&value, reinterpret_cast<const BYTE*>(dm) + offset, sizeof value);
    return value;
}

bool IsLetterCountry(DWORD country)
{
    return country == 1 || country == 2 || (country >= 50 && country <= 59) || (country >= 500 && country <= 599);
}

// The model's default bin as a DEVMODE bin code; 0 when the printer or model is unknown.
SHORT DefaultBin(const WCHAR* printerName)
{
    PerPrinterErr error = PerPrinterOK;
    CUIPerPrinter printer(error, u"", printerName);
    VPCapabilities* caps = nullptr;
    if (error != PerPrinterOK || VPCapabilities::VPCapGetPointer(caps, printer) < 0 || caps == nullptr)
        return 0;
    PAPERBININFO bins{};
    DWORD bin = 0;
    if (caps->GetPaperBinInfo(&bins) < 0 || caps->ConvertPaperBins(5, bins.dwDefaultBin, &bin) != 0)
        return 0;
    return static_cast<SHORT>(bin);
}

} // namespace

bool IsDriverDevmode(const DEVMODEW* dm)
{
    return dm != nullptr && dm->dmDriverVersion == kDriverVersion && dm->dmSize == kDevmodePublicSize;
}

bool HasPrivateDevmode(const DEVMODEW* dm)
{
    // The size is tested first, so the signatures at offsets 220 and 1504 are read only when the
    // record claims a full private part.
    return dm != nullptr && dm->dmDriverExtra == kDevmodePrivateSize &&
           WordAt(dm, kDevmodePublicSize) == kPrivDevmodeSignature && WordAt(dm, kSignatureAtEnd) == kPrivDevmodeSignature;
}

bool IsValidDevmode(const DEVMODEW* dm)
{
    return IsDriverDevmode(dm) && HasPrivateDevmode(dm);
}

const DEVMODEW* DevmodeWithin(const DEVMODEW* dm, const BYTE* end)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(dm);
    // Both size fields lie before dmFields, so this makes them readable before the sum below uses
    // them.
    if (dm == nullptr || end < bytes || static_cast<size_t>(end - bytes) < offsetof(DEVMODEW, dmFields))
        return nullptr;
    return size_t{dm->dmSize} + dm->dmDriverExtra <= static_cast<size_t>(end - bytes) ? dm : nullptr;
}

WORD SpecVersionFromSize(const DEVMODEW* dm)
{
    if (dm == nullptr)
        return 0;
    switch (dm->dmSize) {
    case 188:
        return kSpecVersion320;
    case 212:
        return kSpecVersion400;
    case kDevmodePublicSize:
        return kDriverSpecVersion;
    default:
        return dm->dmSpecVersion;
    }
}

int CopyDevmode(DEVMODEW* dst, const DEVMODEW* src)
{
    const WORD dstVersion = SpecVersionFromSize(dst);
    // Null pointers stop here too, since their version is 0.
    if (dstVersion == 0 || SpecVersionFromSize(src) == 0)
        return 0;
    // The sizes and versions are saved first because the move below overwrites the header of dst.
    const WORD driverVersion = dst->dmDriverVersion;
    const WORD size = dst->dmSize;
    const WORD extra = dst->dmDriverExtra;
    const WORD srcSize = src->dmSize;
    const WORD srcExtra = src->dmDriverExtra;
    std::memmove(dst, src, std::min(size, srcSize));
    dst->dmSpecVersion = dstVersion;
    dst->dmDriverVersion = driverVersion;
    dst->dmSize = size;
    dst->dmDriverExtra = extra;
    // Each private part starts at its own record's dmSize: from a 188-byte record it moves from
    // offset 188 to offset 220.
    std::memmove(reinterpret_cast<BYTE*>(dst) + size, reinterpret_cast<const BYTE*>(src) + srcSize,
                 std::min(extra, srcExtra));
    return 1;
}

bool IsMetricCountry()
{
    WCHAR text[8] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, static_cast<int>(std::size(text))) == 0)
        return false;
    DWORD country = 0;
    // Parsing stops at the first character that is not a digit; "44" gives metric and "55" does
    // not.
    for (const WCHAR* c = text; *c >= u'0' && *c <= u'9'; ++c)
        country = country * 10 + static_cast<DWORD>(*c - u'0');
    return !IsLetterCountry(country);
}

void SetDefaultDevmode(DEVMODEW* dm, const WCHAR* printerName)
{
    if (dm == nullptr)
        return;
    PRIVDEVMODE& record = RecordOf(dm);
    qx::devmode::FillDefaultJobRecord(record, printerName, IsMetricCountry());
    // Set after the fill so that the model's bin is the one that stays.
    record.dm.dmDefaultSource = DefaultBin(printerName);
    record.pdmUserModeText = 1;
}
