/*
 * Looks a printer up in the spooler by its UTF-8 name and returns one string of its information as
 * UTF-8. The printer stays open just for the query that fills the buffer, and the string is copied
 * out before that buffer goes, so results hold no tie to either.
 */
#include "services/jobs/printer_access.h"

#include <vector>

#include "platform/spool/winspool.h"
#include "platform/win/code_page.h"

namespace qx::services {
namespace {

std::vector<BYTE> PrinterInfo(const char* printer, DWORD level)
{
    OpenedPrinter opened(printer);
    if (!opened)
        return {};
    DWORD needed = 0;
    // This call passes no buffer and serves to learn the size. The structure's strings lie in the
    // same block behind it, so sizeof the structure would be too small.
    GetPrinterW(opened.Handle(), level, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    if (needed == 0 || !GetPrinterW(opened.Handle(), level, info.data(), needed, &needed))
        return {};
    return info;
}

std::string Narrow(LPCWSTR text) { return text ? qx::Utf16ToUtf8(text) : std::string(); }

} // namespace

OpenedPrinter::OpenedPrinter(const char* name)
{
    if (!name)
        return;
    const std::u16string wide = qx::Utf8ToUtf16(name);
    // A failed open must leave null, the value that the bool test and the destructor take as not
    // open.
    if (!OpenPrinterW(wide.c_str(), &handle_, nullptr))
        handle_ = nullptr;
}

OpenedPrinter::~OpenedPrinter()
{
    if (handle_)
        ClosePrinter(handle_);
}

std::optional<std::string> PrinterDriverName(const char* printer)
{
    const std::vector<BYTE> info = PrinterInfo(printer, 2);
    if (info.empty())
        return std::nullopt;
    return Narrow(reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDriverName);
}

std::string PrinterPortName(const char* printer)
{
    const std::vector<BYTE> info = PrinterInfo(printer, 5);
    return info.empty() ? std::string() : Narrow(reinterpret_cast<const PRINTER_INFO_5W*>(info.data())->pPortName);
}

} // namespace qx::services
