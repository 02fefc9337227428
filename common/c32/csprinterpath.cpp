/*
 * Tells the kind of a port from its name alone and finds the printer driver directory. TypeOfPort
 * tries the prefix table first and then two general rules, for URLs and for absolute paths.
 * CSGetPrinterPathAttributes adds the port count and pooling to that, once the identity proves
 * usable.
 */
#include "common/c32/csprinterpath.h"

#include "common/c32/file_path.h"
#include "platform/spool/winspool.h"
#include "platform/win/wide_string.h"

#include <array>
#include <string_view>
#include <vector>

namespace {

struct PortPrefix {
    std::u16string_view prefix;
    bool ignoreCase;
    CSPortType type;
};

// The first match wins. The "/dev/" entries must be tried before the general path rule, or
// "/dev/usb/lp0" would count as a file.
constexpr std::array kPortPrefixes{
    PortPrefix{u"LPT", true, CSPortParallel},        PortPrefix{u"/dev/lp", false, CSPortParallel},
    PortPrefix{u"/dev/parport", false, CSPortParallel}, PortPrefix{u"COM", true, CSPortSerial},
    PortPrefix{u"/dev/tty", false, CSPortSerial},    PortPrefix{u"USB", true, CSPortUsb},
    PortPrefix{u"/dev/usb/", false, CSPortUsb},      PortPrefix{u"FILE:", true, CSPortFile},
    PortPrefix{u"\\\\", false, CSPortNetwork},       PortPrefix{u"IP_", true, CSPortNetwork},
};

bool StartsWith(std::u16string_view text, const PortPrefix& entry)
{
    if (text.size() < entry.prefix.size())
        return false;
    const std::u16string_view head = text.substr(0, entry.prefix.size());
    // Windows port names ignore case, while device paths are compared exactly: "lpt1:" is
    // parallel, but "/DEV/lp0" is not.
    return entry.ignoreCase ? qx::EqualsNoCase(head, entry.prefix) : head == entry.prefix;
}

CSPortType TypeOfPort(std::u16string_view port)
{
    for (const PortPrefix& entry : kPortPrefixes) {
        if (StartsWith(port, entry))
            return entry.type;
    }
    if (port.find(u"://") != std::u16string_view::npos)
        return CSPortNetwork;
    // An absolute path that matched no device prefix is taken as a file; an empty or other name
    // stays unknown.
    return !port.empty() && port.front() == u'/' ? CSPortFile : CSPortUnknown;
}

} // namespace

extern "C" {

DWORD CSGetPrinterPortType(const CSPerPrinter& printer)
{
    LPCWSTR port = printer.GetCStr(CSPerPrinterPortName);
    return port ? TypeOfPort(port) : CSPortUnknown;
}

int32_t CSGetPrinterPathAttributes(const CSPerPrinter& printer, LPDWORD portType, LPDWORD portCount,
                                   LPBOOL pooled)
{
    // Both checks come before the first write, so the caller's variables are untouched on failure.
    if (!printer.IsCSPerPrinter())
        return PerPrinterErrUnusable;
    if (printer.GetCStr(CSPerPrinterPortName) == nullptr)
        return PerPrinterErrNotFound;
    if (portType)
        *portType = CSGetPrinterPortType(printer);
    if (portCount)
        *portCount = printer.PortCount();
    if (pooled)
        *pooled = printer.IsPrinterPooled();
    return PerPrinterOK;
}

BOOL CSGetPrinterDriverDir(LPCWSTR /*printerName*/, LPWSTR buffer, DWORD characters)
{
    if (buffer == nullptr || characters == 0)
        return FALSE;
    buffer[0] = u'\0';
    try {
        DWORD needed = 0;
        // The first call, with no buffer, only asks for the size in bytes.
        GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed);
        // The extra element stays zero and ends the text: 40 bytes give 20 + 1 characters.
        std::vector<WCHAR> directory(needed / sizeof(WCHAR) + 1, u'\0');
        if (needed == 0 || !GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory.data()),
                                                       needed, &needed))
            return FALSE;
        std::u16string text(directory.data());
        if (text.empty() || !qx::c32::IsSeparator(text.back()))
            text += u'/';
        // A path cut short would name another directory, so the buffer is emptied when it does not
        // fit.
        return qx::CopyBounded(buffer, characters, text) ? TRUE : (buffer[0] = u'\0', FALSE);
    } catch (...) {
        buffer[0] = u'\0';
        return FALSE;
    }
}

} // extern "C"
