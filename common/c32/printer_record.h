#pragma once
// What the library reads about a printer from the spooler.
#include "platform/win/types.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::c32 {

struct PrinterRecord {
    std::u16string name;
    std::u16string driver;
    std::vector<std::u16string> ports;
};

// Through an open printer handle.
std::optional<PrinterRecord> ReadPrinter(HANDLE printer);
// Opens the printer by name for the time of the read.
std::optional<PrinterRecord> ReadPrinterByName(std::u16string_view name);

// The ports of a port list as the spooler keeps it: names separated by commas, blanks
// around them ignored, empty names skipped.
std::vector<std::u16string> SplitPortList(std::u16string_view list);

} // namespace qx::c32
