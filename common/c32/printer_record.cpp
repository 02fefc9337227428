/*
 * Reads a printer's name, driver and ports from the spooler and copies them into strings of its
 * own. ReadPrinterByName opens a handle and leaves the work to ReadPrinter, which asks for the
 * size first and then for the data. The port text is cut up by SplitPortList.
 */
#include "common/c32/printer_record.h"

#include "platform/spool/winspool.h"

namespace qx::c32 {
namespace {

std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && text.front() == u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ')
        text.remove_suffix(1);
    return text;
}

std::u16string TextOf(LPCWSTR text)
{
    return text ? std::u16string(text) : std::u16string();
}

} // namespace

std::vector<std::u16string> SplitPortList(std::u16string_view list)
{
    std::vector<std::u16string> ports;
    while (!list.empty()) {
        const size_t comma = list.find(u',');
        // Without a comma, find gives npos and substr takes the rest. "LPT1:, ,COM1:," yields
        // "LPT1:" and "COM1:".
        const std::u16string_view port = Trim(list.substr(0, comma));
        if (!port.empty())
            ports.emplace_back(port);
        list = comma == std::u16string_view::npos ? std::u16string_view() : list.substr(comma + 1);
    }
    return ports;
}

std::optional<PrinterRecord> ReadPrinter(HANDLE printer)
{
    DWORD needed = 0;
    // This call has no buffer and serves only to learn the size; its result is ignored and needed
    // is checked instead.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2W))
        return std::nullopt;
    // Whole records, so the strings packed behind the record stay aligned with it.
    std::vector<PRINTER_INFO_2W> buffer((needed + sizeof(PRINTER_INFO_2W) - 1) / sizeof(PRINTER_INFO_2W));
    const DWORD size = static_cast<DWORD>(buffer.size() * sizeof(PRINTER_INFO_2W));
    if (!GetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(buffer.data()), size, &needed))
        return std::nullopt;
    const PRINTER_INFO_2W& info = buffer.front();
    // The pointers in info lead into buffer, so the texts are copied before it goes away.
    PrinterRecord record{TextOf(info.pPrinterName), TextOf(info.pDriverName), {}};
    record.ports = SplitPortList(TextOf(info.pPortName));
    return record;
}

std::optional<PrinterRecord> ReadPrinterByName(std::u16string_view name)
{
    const std::u16string printerName(name);
    HANDLE printer = nullptr;
    if (!OpenPrinterW(printerName.c_str(), &printer, nullptr))
        return std::nullopt;
    std::optional<PrinterRecord> record = ReadPrinter(printer);
    // Closed whether or not the read succeeded.
    ClosePrinter(printer);
    return record;
}

} // namespace qx::c32
