/*
 * Reads one printer's names and ports from the spooler and serves them from the object's own
 * copies. Construction runs ReadSpooler, then TakePort, which picks the port and builds the
 * identity string; valid_ is set last and gates what the queries return. The string getters share
 * Item for lookup, so an unknown, empty or unusable item looks absent to them alike. Changing the
 * selected port must be followed by UpdateIdentity, or the identity string goes stale.
 */
#include "common/c32/csperprinter.h"

#include "common/c32/guard.h"
#include "common/c32/printer_record.h"
#include "platform/win/wide_string.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsEmpty(LPCWSTR text)
{
    return text == nullptr || *text == u'\0';
}

} // namespace

CSPerPrinter::CSPerPrinter(PerPrinterErr& error, LPCWSTR port, LPCWSTR printerName)
    : CSPerPrinter(error, port, printerName, nullptr)
{
}

CSPerPrinter::CSPerPrinter(PerPrinterErr& error, HANDLE printer) : CSPerPrinter(error, nullptr, nullptr, printer) {}

// The other constructors delegate here. valid_ becomes true only after the port and identity are
// built, so a failure or exception on the way leaves the object unusable.
CSPerPrinter::CSPerPrinter(PerPrinterErr& error, LPCWSTR port, LPCWSTR printerName, HANDLE printer)
{
    error = qx::c32::Guarded([&] {
        const PerPrinterErr status = ReadSpooler(printerName, printer);
        if (status == PerPrinterOK) {
            printer_ = printer;
            TakePort(port);
            valid_ = true;
        }
        return status;
    });
}

CSPerPrinter::CSPerPrinter(const CSPerPrinter& other) = default;
CSPerPrinter& CSPerPrinter::operator=(const CSPerPrinter& other) = default;
CSPerPrinter::~CSPerPrinter() = default;

PerPrinterErr CSPerPrinter::ReadSpooler(LPCWSTR printerName, HANDLE printer)
{
    // A name is needed only when there is no handle; with a handle the name is ignored.
    if (printer == nullptr && IsEmpty(printerName))
        return PerPrinterErrInvalidArgument;
    std::optional<qx::c32::PrinterRecord> record =
        printer ? qx::c32::ReadPrinter(printer) : qx::c32::ReadPrinterByName(printerName);
    if (!record)
        return PerPrinterErrNotFound;
    // The members are replaced only once a record has been read, so a failed lookup leaves them as
    // they were.
    friendlyName_ = std::move(record->name);
    driverName_ = std::move(record->driver);
    ports_ = std::move(record->ports);
    return PerPrinterOK;
}

// A given port is kept as passed, without a check against ports_. Without one the first port is
// taken, and with an empty list port_ keeps its value.
void CSPerPrinter::TakePort(LPCWSTR port)
{
    if (!IsEmpty(port))
        port_ = port;
    else if (!ports_.empty())
        port_ = ports_.front();
    UpdateIdentity();
}

void CSPerPrinter::UpdateIdentity()
{
    identity_ = friendlyName_ + u"," + port_;
}

BOOL CSPerPrinter::IsCSPerPrinter() const
{
    return valid_ ? TRUE : FALSE;
}

// Returns a pointer into this object, so the text from GetCStr lasts only until the object is
// changed or destroyed.
const std::u16string* CSPerPrinter::Item(DWORD item) const
{
    const std::u16string* text = nullptr;
    switch (item) {
    case CSPerPrinterFriendlyName:
        text = &friendlyName_;
        break;
    case CSPerPrinterDriverName:
        text = &driverName_;
        break;
    case CSPerPrinterPortName:
        text = &port_;
        break;
    case CSPerPrinterIdentity:
        text = &identity_;
        break;
    default:
        return nullptr;
    }
    // An empty item counts as absent, which is why GetStrLen never has to tell the two apart.
    return valid_ && !text->empty() ? text : nullptr;
}

PerPrinterErr CSPerPrinter::GetStr(DWORD item, LPWSTR buffer, DWORD characters) const
{
    if (buffer == nullptr || characters == 0)
        return PerPrinterErrInvalidArgument;
    const std::u16string* text = Item(item);
    if (text == nullptr) {
        buffer[0] = u'\0';
        return PerPrinterErrNotFound;
    }
    return qx::CopyBounded(buffer, characters, *text) ? PerPrinterOK : PerPrinterErrBufferTooSmall;
}

LPCWSTR CSPerPrinter::GetCStr(DWORD item) const
{
    const std::u16string* text = Item(item);
    return text ? text->c_str() : nullptr;
}

DWORD CSPerPrinter::GetStrLen(DWORD item) const
{
    const std::u16string* text = Item(item);
    return text ? static_cast<DWORD>(text->size()) : 0;
}

PerPrinterErr CSPerPrinter::GetBytes(DWORD item, LPVOID buffer, DWORD bufferSize, LPDWORD size) const
{
    if (size == nullptr || (buffer == nullptr && bufferSize > 0))
        return PerPrinterErrInvalidArgument;
    const std::u16string* text = Item(item);
    if (text == nullptr) {
        *size = 0;
        return PerPrinterErrNotFound;
    }
    // Counted in bytes with the terminator: "QX7" needs (3 + 1) * 2 = 8. The size is stored before
    // the buffer is checked, so a call with a null buffer and size 0 can ask for it.
    const DWORD needed = static_cast<DWORD>((text->size() + 1) * sizeof(char16_t));
    *size = needed;
    if (bufferSize < needed)
        return PerPrinterErrBufferTooSmall;
    std::memcpy(buffer, text->c_str(), needed);
    return PerPrinterOK;
}

PerPrinterErr CSPerPrinter::SetBytes(DWORD /*item*/, LPCVOID data, DWORD size)
{
    // No item can be written, so the arguments decide only which error comes back.
    return data == nullptr && size > 0 ? PerPrinterErrInvalidArgument : PerPrinterErrReadOnly;
}

BOOL CSPerPrinter::IsPrinterPooled() const
{
    return valid_ && ports_.size() > 1 ? TRUE : FALSE;
}

DWORD CSPerPrinter::PortCount() const
{
    return valid_ ? static_cast<DWORD>(ports_.size()) : 0;
}

BOOL CSPerPrinter::FindFirstPort(LPWSTR name, DWORD characters) const
{
    if (name == nullptr || characters == 0)
        return FALSE;
    name[0] = u'\0';
    if (!valid_ || ports_.empty())
        return FALSE;
    // A port name cut short would name another port, so unlike GetStr this empties the buffer when
    // the name does not fit.
    return qx::CopyBounded(name, characters, ports_.front()) ? TRUE : (name[0] = u'\0', FALSE);
}

BOOL CSPerPrinter::FindNextPort(LPCWSTR current, LPWSTR next, DWORD characters) const
{
    if (next == nullptr || characters == 0)
        return FALSE;
    // `next` is emptied before `current` is compared, so the two must not be the same buffer; a
    // caller walking the list copies the name first.
    next[0] = u'\0';
    if (!valid_ || current == nullptr)
        return FALSE;
    const auto it = std::find_if(ports_.begin(), ports_.end(),
                                 [&](const std::u16string& port) { return qx::EqualsNoCase(port, current); });
    // The second test guards the step to it + 1: after the last port there is no element to read.
    if (it == ports_.end() || it + 1 == ports_.end())
        return FALSE;
    return qx::CopyBounded(next, characters, *(it + 1)) ? TRUE : (next[0] = u'\0', FALSE);
}

PerPrinterErr CSPerPrinter::SelectPooledPort(LPCWSTR port)
{
    if (IsEmpty(port))
        return PerPrinterErrInvalidArgument;
    if (!valid_)
        return PerPrinterErrUnusable;
    const auto it = std::find_if(ports_.begin(), ports_.end(),
                                 [&](const std::u16string& known) { return qx::EqualsNoCase(known, port); });
    if (it == ports_.end())
        return PerPrinterErrNotFound;
    return qx::c32::Guarded([&] {
        // Stores the spooler's spelling, not the caller's: selecting "lpt2:" gives "LPT2:".
        port_ = *it;
        UpdateIdentity();
        return PerPrinterOK;
    });
}

BOOL CSPerPrinter::m_IsInvariant() const
{
    return valid_ && !friendlyName_.empty() && !driverName_.empty() ? TRUE : FALSE;
}

PerPrinterErr CSPerPrinter::m_InitPortName()
{
    if (!valid_)
        return PerPrinterErrUnusable;
    if (!port_.empty())
        return PerPrinterOK;
    return qx::c32::Guarded([&] {
        // Reads the spooler again, as a port may have been added since construction. The name
        // pointer belongs to friendlyName_, which ReadSpooler replaces only after the lookup is
        // done.
        const PerPrinterErr status = ReadSpooler(friendlyName_.c_str(), nullptr);
        if (status != PerPrinterOK)
            return status;
        TakePort(nullptr);
        return port_.empty() ? PerPrinterErrNotFound : PerPrinterOK;
    });
}
