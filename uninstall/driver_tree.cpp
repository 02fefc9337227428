/*
 * Takes a snapshot of the spooler's drivers, each with its files and the printers that use it.
 * BuildDriverTree fetches the driver directory first, because DependentPath builds paths from it,
 * and attaches the printers only when the list of drivers is complete. That order matters, as
 * FindDriver hands out pointers into the vector of drivers, and adding a driver could make them
 * dangle. The nodes own copies of the texts, so the enumeration buffers need not outlive the
 * build.
 */
#include "uninstall/driver_tree.h"

#include "platform/spool/winspool_ansi.h"
#include "platform/win/code_page.h"
#include "platform/win/wide_string.h"
#include "uninstall/system_version.h"

namespace vaskorin {
namespace {

// The records of an enumeration, the size asked for first; empty when it fails.
template <class Record, class Enumerate>
std::vector<Record> Enumerated(std::vector<BYTE>& buffer, Enumerate&& enumerate)
{
    DWORD needed = 0;
    DWORD count = 0;
    // Success with no buffer at all means there is nothing to list; another error than a short
    // buffer also ends in an empty result.
    if (!enumerate(nullptr, 0, &needed, &count) && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        buffer.assign(needed, 0);
        // The list may have grown since the size was asked for; a failure here gives no records
        // rather than some of them.
        if (!enumerate(buffer.data(), needed, &needed, &count))
            count = 0;
    }
    // Only the records are copied: their text pointers still lead into `buffer`, which is why the
    // caller owns it and must keep it while reading them.
    const auto* records = reinterpret_cast<const Record*>(buffer.data());
    return count ? std::vector<Record>(records, records + count) : std::vector<Record>();
}

std::string TextOrEmpty(LPCSTR text) { return text ? text : ""; }

std::string DriverDirectory()
{
    char directory[4096] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof(directory),
                                    &needed))
        return {};
    return directory;
}

// A dependent file as a full path. A bare name is a file of the driver directory (never of
// the current directory); a path the spooler gives is taken as it stands, since moving it
// into the driver directory would name another file.
std::string DependentPath(const std::string& file, const std::string& driverDirectory, bool nineX)
{
    if (nineX || file.find('/') == std::string::npos)
        return driverDirectory + "/" + file;
    return file;
}

DriverNode DriverOf(const DRIVER_INFO_3A& info, const std::string& driverDirectory, bool nineX)
{
    DriverNode driver;
    driver.name = TextOrEmpty(info.pName);
    driver.driverPath = TextOrEmpty(info.pDriverPath);
    for (LPCSTR file : {info.pDriverPath, info.pDataFile, info.pConfigFile, info.pHelpFile})
        if (file && *file)
            driver.files.emplace_back(file);
    // The names follow each other, ended by an empty one: for "a\0b\0\0" the pointer moves by 2 to
    // "b", again by 2 to the empty name, and stops.
    for (LPCSTR file = info.pDependentFiles; file && *file; file += std::char_traits<char>::length(file) + 1)
        driver.files.push_back(DependentPath(file, driverDirectory, nineX));
    return driver;
}

void AddPrinters(DriverTree& tree)
{
    std::vector<BYTE> buffer;
    auto printers = Enumerated<PRINTER_INFO_2A>(buffer, [](LPBYTE data, DWORD size, LPDWORD needed, LPDWORD count) {
        return EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, data, size, needed, count);
    });
    for (const PRINTER_INFO_2A& info : printers) {
        DriverNode* driver = FindDriver(tree, TextOrEmpty(info.pDriverName));
        // A printer whose driver was not enumerated has no node to hang under and is left out.
        if (!driver)
            continue;
        DriverNode printer;
        printer.name = TextOrEmpty(info.pPrinterName);
        printer.connection = !(info.Attributes & PRINTER_ATTRIBUTE_LOCAL);
        driver->children.push_back(std::move(printer));
    }
}

} // namespace

bool SameNameIgnoringCase(const std::string& a, const std::string& b)
{
    return qx::EqualsNoCase(qx::Utf8ToUtf16(a), qx::Utf8ToUtf16(b));
}

DriverNode* FindDriver(DriverTree& tree, const std::string& name)
{
    for (DriverNode& driver : tree.drivers)
        if (SameNameIgnoringCase(driver.name, name))
            return &driver;
    return nullptr;
}

DriverTree BuildDriverTree()
{
    DriverTree tree;
    tree.driverDirectory = DriverDirectory();
    const bool nineX = IsNineXFamily();
    std::vector<BYTE> buffer;
    auto drivers = Enumerated<DRIVER_INFO_3A>(buffer, [](LPBYTE data, DWORD size, LPDWORD needed, LPDWORD count) {
        return EnumPrinterDriversA(nullptr, nullptr, 3, data, size, needed, count);
    });
    for (const DRIVER_INFO_3A& info : drivers)
        tree.drivers.push_back(DriverOf(info, tree.driverDirectory, nineX));
    AddPrinters(tree);
    return tree;
}

} // namespace vaskorin
