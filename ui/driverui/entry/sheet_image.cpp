/*
 * Fills the settings image from one of two records: the caller's own, or the one stored for the
 * printer. The printer's name is settled first because it opens the per-printer store, which
 * supplies the stored record, the resolution and the port. Both records then pass through the same
 * application step and conversion. The names are written last, so they stand whatever the
 * conversion put there.
 */
#include "ui/driverui/entry/sheet_image.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/spool/winspool.h"
#include "platform/win/wide_string.h"
#include "ui/driverui/devmode/devmode_record.h"
#include "ui/driverui/devmode/ui_per_printer.h"

namespace {

// The spooler's name of the printer, else the name the caller gave.
std::u16string PrinterName(const DOCUMENTPROPERTYHEADER& header)
{
    DWORD needed = 0;
    if (header.hPrinter != nullptr) {
        // The call without a buffer only asks for the size. If it fails, `needed` stays 0, the
        // second call is skipped and the caller's name is used.
        GetPrinterW(header.hPrinter, 5, nullptr, 0, &needed);
        std::vector<BYTE> info(needed);
        if (needed >= sizeof(PRINTER_INFO_5W) && GetPrinterW(header.hPrinter, 5, info.data(), needed, &needed)) {
            const auto* level5 = reinterpret_cast<const PRINTER_INFO_5W*>(info.data());
            if (level5->pPrinterName != nullptr && level5->pPrinterName[0] != u'\0')
                return level5->pPrinterName;
        }
    }
    return std::u16string(qx::View(header.pszPrinterName));
}

void PutName(WCHAR* field, size_t characters, std::u16string_view name)
{
    std::memset(field, 0, characters * sizeof(WCHAR));
    qx::CopyBounded(field, characters, name);
}

} // namespace

bool BuildSheetImage(const DOCUMENTPROPERTYHEADER& header, SHEETSETTINGS& image)
{
    std::memset(&image, 0, sizeof image);
    const std::u16string name = PrinterName(header);
    PerPrinterErr error = PerPrinterOK;
    CUIPerPrinter printer(error, u"", name.c_str());
    if (error != PerPrinterOK)
        return false;
    // The record starts as zeros, so whatever a short read does not fill is zero.
    auto record = std::make_unique<PRIVDEVMODE>();
    // The caller's record is taken whole only when it says it holds the whole private part.
    if (IsValidDevmode(header.pdmIn) && (header.fMode & DM_PROMPT) != 0) {
        std::memcpy(record.get(), header.pdmIn, kJobRecordSize);
        NormalizePrivateDevmode(*record);
    } else {
        DWORD size = 0;
        printer.GetBytes(kUIPerPrinterDevmode, record.get(), kJobRecordSize, &size);
        SetDevmodeResolution(&record->dm, printer);
        PutName(record->dm.dmDeviceName, CCHDEVICENAME, name);
    }
    FillApplicationFields(*record);
    DevmodeToSettings(&image, &record->dm);
    PutName(image.dmDeviceName, std::size(image.dmDeviceName), name);
    PutName(image.ssPrinterName, std::size(image.ssPrinterName), name);
    PutName(image.ssPortName, std::size(image.ssPortName), qx::View(printer.GetCStr(CSPerPrinterPortName)));
    return true;
}
