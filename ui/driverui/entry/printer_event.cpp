// DrvPrinterEvent: the four installation values and a valid default DEVMODE, for a new
// printer (INITIALIZE) and for a connection to a shared one (ADD_CONNECTION). String values
// are written with their terminator, so every reader finds a terminated string.
#include "ui/driverui/entry/printer_event.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "inc/jvx_error.h"
#include "platform/store/registry.h"
#include "platform/spool/winspool.h"
#include "platform/win/system_time.h"
#include "platform/win/wide_string.h"
#include "ui/driverui/devmode/devmode_record.h"
#include "ui/driverui/entry/driverui_exports.h"

namespace {

constexpr char16_t kUserModeDriverValue[] = u"SPLUserModePrinterDriver";
constexpr char16_t kUserModeDriver[] = u"QELTAUMD.DLL";
// The room for reading the value back. A longer value makes the read fail with an error other than
// not found, which HasUserModeDriver counts as present.
constexpr DWORD kUserModeDriverBytes = 256;

// A printer handle closed when it goes.
class Printer {
public:
    Printer(std::u16string_view name, ACCESS_MASK access)
    {
        // A string_view need not end in a null, which OpenPrinterW requires, so the name is copied
        // first.
        const std::u16string text(name);
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        // A null handle is the one sign of failure; the bool test and the destructor both rely on
        // it.
        if (!OpenPrinterW(text.c_str(), &handle_, &defaults))
            handle_ = nullptr;
    }
    ~Printer()
    {
        if (handle_ != nullptr)
            ClosePrinter(handle_);
    }
    // A copy would close the same handle a second time.
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }
    HANDLE Handle() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

bool WriteString(HANDLE printer, const char16_t* name, std::u16string_view value)
{
    const std::u16string text(value);
    // The size is in bytes and includes the terminator: QELTAUMD.DLL has 12 characters, so 13
    // times 2 gives 26.
    const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
    return SetPrinterDataW(printer, name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes) == ERROR_SUCCESS;
}

bool WriteMetric(HANDLE printer)
{
    // Stored as a 4-byte binary value, 1 for metric and 0 otherwise, so a reader must expect
    // REG_BINARY and not REG_DWORD.
    const DWORD metric = IsMetricCountry() ? 1 : 0;
    return SetPrinterDataW(printer, u"MetricSystem", REG_BINARY, reinterpret_cast<const BYTE*>(&metric),
                           sizeof metric) == ERROR_SUCCESS;
}

// Asks for the size first and then reads. The first call is expected to fail while setting needed;
// if it sets nothing, needed stays 0 and the empty result tells the caller that there is no
// record.
std::vector<BYTE> ReadLevel2(HANDLE printer)
{
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2W))
        return {};
    // The record's strings point into this buffer: it is moved out, never copied.
    std::vector<BYTE> info(needed);
    if (!GetPrinterW(printer, 2, info.data(), needed, &needed))
        return {};
    return info;
}

// Gives the printer the driver defaults for `name` when its DEVMODE is not the driver's.
void EnsureDevmode(HANDLE printer, std::vector<BYTE>& info, std::u16string_view name)
{
    // The buffer must hold a full PRINTER_INFO_2W; both callers make sure by turning away an empty
    // result first.
    auto* level2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    // The DEVMODE pointer is checked against the end of the buffer before the record behind it is
    // judged.
    if (IsValidDevmode(DevmodeWithin(level2->pDevMode, info.data() + info.size())))
        return;
    PRIVDEVMODE record;
    const std::u16string text(name);
    SetDefaultDevmode(&record.dm, text.c_str());
    // The buffer now points at a local record, which is gone when this function returns. Callers
    // may still use the other fields, such as pDriverName, but not pDevMode.
    level2->pDevMode = &record.dm;
    SetPrinterW(printer, 2, info.data(), 0);
}

// A printer that cannot be opened counts as having the value. ParseConnectionName then answers 0,
// and AddConnection stops before it writes anything.
bool HasUserModeDriver(std::u16string_view connection)
{
    const Printer printer(connection, PRINTER_ACCESS_ADMINISTER);
    if (!printer)
        return true;
    BYTE value[kUserModeDriverBytes] = {};
    DWORD type = 0;
    DWORD needed = 0;
    return GetPrinterDataW(printer.Handle(), kUserModeDriverValue, &type, value, sizeof value, &needed) !=
           ERROR_FILE_NOT_FOUND;
}

BOOL AddConnection(std::u16string_view connection)
{
    std::u16string serverSide;
    if (ParseConnectionName(connection, serverSide) == 0)
        return FALSE;
    // All three handles must open before the first write, so a missing right leaves the printer
    // unchanged.
    const Printer admin(serverSide, PRINTER_ACCESS_ADMINISTER);
    const Printer server(serverSide, PRINTER_ALL_ACCESS);
    const Printer connected(connection, PRINTER_ALL_ACCESS);
    if (!admin || !server || !connected)
        return FALSE;
    std::vector<BYTE> info = ReadLevel2(connected.Handle());
    if (info.empty())
        return FALSE;
    // The defaults are made for the server-side name, but the DEVMODE is set through the
    // connection's handle.
    EnsureDevmode(connected.Handle(), info, serverSide);
    const auto* level2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    // The chain stops at the first write that fails and returns FALSE; values written before it
    // stay.
    return WriteString(admin.Handle(), u"Printer Model Name", qx::View(level2->pDriverName)) &&
           WriteString(admin.Handle(), kUserModeDriverValue, kUserModeDriver) &&
           WriteString(admin.Handle(), u"Install Time", InstallTimeText()) && WriteMetric(admin.Handle());
}

// The inner block limits the life of the administer handle, which is closed before the printer is
// opened again with full access. The results of the writes in it are dropped on purpose: the
// return value depends on the opens, the level 2 read and the model name.
BOOL Initialize(std::u16string_view name)
{
    {
        const Printer admin(name, PRINTER_ACCESS_ADMINISTER);
        if (!admin)
            return FALSE;
        (void)(WriteString(admin.Handle(), kUserModeDriverValue, kUserModeDriver) &&
               WriteString(admin.Handle(), u"Install Time", InstallTimeText()) && WriteMetric(admin.Handle()));
    }
    const Printer printer(name, PRINTER_ALL_ACCESS);
    if (!printer)
        return FALSE;
    std::vector<BYTE> info = ReadLevel2(printer.Handle());
    if (info.empty())
        return FALSE;
    const auto* level2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    // The result is kept and not returned at once, so the DEVMODE is still put right when this
    // write fails.
    const bool written = WriteString(printer.Handle(), u"Printer Model Name", qx::View(level2->pDriverName));
    EnsureDevmode(printer.Handle(), info, name);
    return written ? TRUE : FALSE;
}

} // namespace

// Splits a connection name and returns its number of separators after the leading pair, or 0 to
// refuse it. \\srv\a\prn gives 2 and the server side \\srv\prn. \\srv\prn gives 1 with the name
// unchanged, but only if the printer lacks the user-mode driver value.
int ParseConnectionName(std::u16string_view n, std::u16string& serverSide)
{
    serverSide.clear();
    const size_t length = n.size();
    // The name must start with two backslashes and go on after them. A backslash at index 3 is
    // refused too.
    if (length <= 2 || n[0] != u'\\' || n[1] != u'\\' || (length > 3 && n[3] == u'\\'))
        return 0;
    const size_t serverEnd = n.find(u'\\', 2);
    if (serverEnd == std::u16string_view::npos)
        return 0;
    int count = 0;
    // A run of backslashes counts once, because one that follows another is skipped.
    for (size_t i = 2; i < length; ++i)
        if (n[i] == u'\\' && n[i - 1] != u'\\')
            ++count;
    const size_t last = n.rfind(u'\\');
    // Refuses a name that ends in a backslash, and so has no printer part, and one whose last
    // separator is doubled.
    if (count == 0 || last == length - 1 || last < serverEnd || n[last - 1] == u'\\')
        return 0;
    serverSide = std::u16string(n.substr(0, serverEnd + 1)) + std::u16string(n.substr(last + 1));
    const size_t stop = serverSide.find(u'.');
    const bool cut = stop != std::u16string::npos;
    if (cut)
        serverSide.resize(stop);
    // The printer itself is asked only for a name with a single separator that was not cut; other
    // names return without opening anything.
    if (count != 1 || cut)
        return count;
    // Zero here means there is nothing to install. serverSide has been filled by then, so callers
    // must go by the count and not by the string.
    return HasUserModeDriver(n) ? 0 : count;
}

// Uses its own English day and month names, so the text does not change with the user's language.
std::u16string InstallTimeText()
{
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char text[64] = {};
    // Months run from 1 to 12: January gives 12 % 12 = 0 and December 23 % 12 = 11. The remainders
    // also keep both indexes inside their tables. The day is padded to three columns, so day 5
    // follows the month after two spaces.
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[now.wDayOfWeek % 7],
                  kMonths[(now.wMonth + 11) % 12], now.wDay, now.wHour, now.wMinute, now.wSecond, now.wYear);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

BOOL DrvPrinterEvent(LPWSTR printerName, INT event, DWORD /*flags*/, LPARAM /*parameter*/)
{
    try {
        // The two installation events cannot work without a name and fail; for other events a
        // missing name does not matter.
        if (printerName == nullptr)
            return event == PRINTER_EVENT_ADD_CONNECTION || event == PRINTER_EVENT_INITIALIZE ? FALSE : TRUE;
        switch (event) {
        case PRINTER_EVENT_ADD_CONNECTION:
            return AddConnection(qx::View(printerName));
        case PRINTER_EVENT_INITIALIZE:
            return Initialize(qx::View(printerName));
        // Events that need no work here must still report success to the spooler.
        default:
            return TRUE;
        }
    } catch (...) {
        JvxLogInternalError(-1, u"printer_event.cpp", __LINE__);
        return FALSE;
    }
}
