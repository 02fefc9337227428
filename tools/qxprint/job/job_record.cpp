/*
 * Produces a job's record by taking the printer's settings, letting the caller change them and
 * passing the result through the driver's CREATEDCPRE event. TakePrepared then copies the driver's
 * record and gives the original back, so the caller owns a plain value.
 */
#include "tools/qxprint/job/job_record.h"

#include <cstring>

#include "platform/spool/driver_ui.h"
#include "platform/spool/winspool.h"

namespace qx::print {
namespace {

// The record handed out by the document event, given back to it when the device context
// exists (CREATEDCPOST frees it).
std::optional<PRIVDEVMODE> TakePrepared(HANDLE printer, DEVMODEW* record)
{
    if (record == nullptr)
        return std::nullopt;
    PRIVDEVMODE prepared{};
    // The copy has to come before CREATEDCPOST, which frees the record. It reads a whole
    // PRIVDEVMODE, so the driver must hand out the private part too, not a bare DEVMODEW.
    std::memcpy(&prepared, record, sizeof prepared);
    DocumentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPOST, sizeof record, &record, 0, nullptr);
    return prepared;
}

} // namespace

std::optional<PRIVDEVMODE> PrepareJobRecord(const std::u16string& printerName, const RecordChoices& choose)
{
    std::u16string name = printerName;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.c_str(), &printer, nullptr))
        return std::nullopt;
    PRIVDEVMODE application{};
    auto* devmode = reinterpret_cast<DEVMODEW*>(&application);
    std::optional<PRIVDEVMODE> prepared;
    if (DocumentPropertiesW(nullptr, printer, name.data(), devmode, nullptr, DM_COPY) == 1) {
        if (choose)
            choose(application);
        DOCEVENT_CREATEDCPRE input{nullptr, name.data(), devmode, FALSE};
        DEVMODEW* record = nullptr;
        if (DocumentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof input, &input, sizeof record, &record) ==
            DOCUMENTEVENT_SUCCESS)
            prepared = TakePrepared(printer, record);
    }
    ClosePrinter(printer);
    return prepared;
}

} // namespace qx::print
