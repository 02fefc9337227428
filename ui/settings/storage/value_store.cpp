/*
 * Gives named settings two interchangeable back ends behind ValueStore: a per-user set, where
 * calls go to a PerUserComboSetting and its status codes become Win32 codes or a bool, and a
 * printer's data, reached through spooler calls. The Open functions build a store only when its
 * source could be opened, and give null otherwise. CopyValue works on either kind through the
 * interface, while WriteTogether wraps a run of writes so that they are kept or dropped as one.
 */
#include "ui/settings/storage/value_store.h"

#include <cstring>
#include <vector>

#include "common/c32/percis.h"
#include "platform/spool/winspool.h"
#include "platform/store/database.h"
#include "platform/win/wide_string.h"

namespace qx::settings {
namespace {

// Counts the terminator, as REG_SZ data includes it: "A4" gives (2 + 1) * 2 = 6 bytes.
DWORD TextBytes(const WCHAR* text) { return static_cast<DWORD>((qx::View(text).size() + 1) * sizeof(WCHAR)); }

class UserValues final : public ValueStore {
public:
    UserValues(PerPrinterErr& error, const WCHAR* setName, const WCHAR* printerName)
        : values_(error, setName, printerName)
    {
    }

    DWORD ReadNumber(const WCHAR* name, DWORD* out) override
    {
        DWORD type = REG_NONE;
        std::vector<BYTE> data;
        const PerPrinterErr status = values_.RetrieveValue(name, &type, &data);
        if (status == PerPrinterErrNotFound)
            return ERROR_FILE_NOT_FOUND;
        if (status != PerPrinterOK)
            return ERROR_READ_FAULT;
        // A value stored under this name with another type or length is refused, so `out` is never
        // filled from part of a record or text.
        if (type != REG_DWORD || data.size() != sizeof *out)
            return ERROR_INVALID_DATA;
        std::memcpy(out, data.data(), sizeof *out);
        return ERROR_SUCCESS;
    }
    bool ReadText(const WCHAR* name, WCHAR* out, int chars) override
    {
        return chars > 0 && values_.RetrieveStr(name, out, static_cast<DWORD>(chars)) == PerPrinterOK;
    }
    bool ReadRecord(const WCHAR* name, void* out, DWORD size) override
    {
        DWORD length = 0;
        // A shorter record also reads successfully, so the length has to be compared before the
        // bytes count as a whole record.
        return values_.RetrieveGenericBytes(name, out, size, &length) == PerPrinterOK && length == size;
    }
    DWORD ReadValue(const WCHAR* name, qx::store::Value* out) override
    {
        const PerPrinterErr status = values_.RetrieveValue(name, &out->type, &out->data);
        // Only absence keeps a code of its own, because CopyValue deletes its target on
        // ERROR_FILE_NOT_FOUND and must not do so for a mere read failure.
        return status == PerPrinterOK ? ERROR_SUCCESS
               : status == PerPrinterErrNotFound ? ERROR_FILE_NOT_FOUND
                                                 : ERROR_READ_FAULT;
    }
    bool WriteNumber(const WCHAR* name, DWORD value) override
    {
        return values_.StoreDWord(name, value) == PerPrinterOK;
    }
    bool WriteText(const WCHAR* name, const WCHAR* text) override
    {
        return values_.StoreStr(name, text) == PerPrinterOK;
    }
    bool WriteRecord(const WCHAR* name, const void* data, DWORD size) override
    {
        return values_.StoreGenericBytes(name, data, size) == PerPrinterOK;
    }
    bool WriteValue(const WCHAR* name, const qx::store::Value& value) override
    {
        return values_.StoreValue(name, value.type, value.data) == PerPrinterOK;
    }
    bool Delete(const WCHAR* name) override
    {
        const PerPrinterErr status = values_.Delete(name);
        return status == PerPrinterOK || status == PerPrinterErrNotFound;
    }

private:
    PerUserComboSetting values_;
};

// Owns up to two printer handles. Reads use the one given at construction; writes and deletes go
// through Writer(), so a user without full access can still read.
class PrinterValues final : public ValueStore {
public:
    PrinterValues(HANDLE reader, std::u16string printer) : reader_(reader), printer_(std::move(printer)) {}
    ~PrinterValues() override
    {
        if (writer_)
            ClosePrinter(writer_);
        ClosePrinter(reader_);
    }
    // A copy would hold the same handles, and the second destructor would close them again.
    PrinterValues(const PrinterValues&) = delete;
    PrinterValues& operator=(const PrinterValues&) = delete;

    DWORD ReadNumber(const WCHAR* name, DWORD* out) override
    {
        DWORD type = 0, needed = 0, value = 0;
        // A value longer than four bytes fails here with the spooler's own code; a shorter one
        // succeeds and is caught by the `needed` check below.
        const DWORD status = GetPrinterDataW(reader_, name, &type, reinterpret_cast<BYTE*>(&value), sizeof value,
                                             &needed);
        if (status != ERROR_SUCCESS)
            return status;
        if (type != REG_DWORD || needed != sizeof value)
            return ERROR_INVALID_DATA;
        *out = value;
        return ERROR_SUCCESS;
    }
    bool ReadText(const WCHAR* name, WCHAR* out, int chars) override
    {
        if (chars <= 0)
            return false;
        // Set before anything can fail, so every later false return leaves an empty text. The data
        // goes to a separate buffer first for the same reason.
        out[0] = 0;
        std::u16string buffer(static_cast<size_t>(chars), u'\0');
        DWORD type = 0, needed = 0;
        const auto bytes = static_cast<DWORD>(chars * sizeof(WCHAR));
        if (GetPrinterDataW(reader_, name, &type, reinterpret_cast<BYTE*>(buffer.data()), bytes, &needed) !=
                ERROR_SUCCESS ||
            type != REG_SZ)
            return false;
        // The string keeps its own terminator after the last character, so this scan ends even
        // when the stored text has none. With chars = 4 and four stored characters without a
        // terminator, length is 4 and the text is refused, since `out` has no room for the closing
        // zero.
        const size_t length = qx::View(buffer.c_str()).size();
        if (length >= static_cast<size_t>(chars))
            return false;
        std::memcpy(out, buffer.data(), (length + 1) * sizeof(WCHAR));
        return true;
    }
    bool ReadRecord(const WCHAR* name, void* out, DWORD size) override
    {
        std::basic_string<BYTE> buffer(size, 0);
        DWORD type = 0, needed = 0;
        // The spooler fills a local buffer, so `out` stays untouched unless type and size both
        // match. A longer value makes the call fail; a shorter one is caught by `needed`.
        if (GetPrinterDataW(reader_, name, &type, buffer.data(), size, &needed) != ERROR_SUCCESS ||
            type != REG_BINARY || needed != size)
            return false;
        std::memcpy(out, buffer.data(), size);
        return true;
    }
    DWORD ReadValue(const WCHAR* name, qx::store::Value* out) override { return ReadPrinterValue(reader_, name, out); }
    bool WriteNumber(const WCHAR* name, DWORD value) override
    {
        return Set(name, REG_DWORD, &value, sizeof value);
    }
    bool WriteText(const WCHAR* name, const WCHAR* text) override { return Set(name, REG_SZ, text, TextBytes(text)); }
    bool WriteRecord(const WCHAR* name, const void* data, DWORD size) override
    {
        return Set(name, REG_BINARY, data, size);
    }
    bool WriteValue(const WCHAR* name, const qx::store::Value& value) override
    {
        return Set(name, value.type, value.data.data(), static_cast<DWORD>(value.data.size()));
    }
    bool Delete(const WCHAR* name) override
    {
        // Without write access this fails even when the value is already absent.
        if (!Writer())
            return false;
        const DWORD status = DeletePrinterDataW(writer_, name);
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }

private:
    // Opens the all-access handle on first use and keeps it for later writes. A refused open
    // leaves writer_ null, so the next write tries again.
    HANDLE Writer()
    {
        if (!writer_) {
            PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
            if (!OpenPrinterW(printer_.c_str(), &writer_, &access))
                writer_ = nullptr;
        }
        return writer_;
    }
    bool Set(const WCHAR* name, DWORD type, const void* data, DWORD size)
    {
        return Writer() &&
               SetPrinterDataW(writer_, name, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
    }

    HANDLE reader_;
    HANDLE writer_ = nullptr;
    std::u16string printer_;
};

} // namespace

// Deleting `to` when `from` is absent keeps an old value from surviving under the new name. On any
// other read error `to` is left as it was.
bool CopyValue(ValueStore& values, const WCHAR* from, const WCHAR* to)
{
    qx::store::Value value;
    const DWORD status = values.ReadValue(from, &value);
    if (status == ERROR_FILE_NOT_FOUND)
        return values.Delete(to);
    return status == ERROR_SUCCESS && values.WriteValue(to, value);
}

// Asks twice: first with no buffer to learn the type and size, then for the data. ERROR_MORE_DATA
// is the expected answer to the first call, and plain success means an empty value.
DWORD ReadPrinterValue(HANDLE printer, const WCHAR* name, qx::store::Value* out)
{
    DWORD needed = 0;
    DWORD status = GetPrinterDataW(printer, name, &out->type, nullptr, 0, &needed);
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA)
        return status;
    out->data.assign(needed, 0);
    status = GetPrinterDataW(printer, name, &out->type, out->data.data(), needed, &needed);
    // The value grew between the two calls. The code is changed to a read fault so that callers
    // see an ordinary failure and not a request for a larger buffer.
    return status == ERROR_MORE_DATA ? ERROR_READ_FAULT : status;
}

bool WriteTogether(const std::function<bool()>& writes)
{
    // RunTogether works with status codes, so a false from `writes` is turned into
    // ERROR_CANCELLED. The result is true only when RunTogether itself reports success as well.
    return qx::store::db::RunTogether([&] { return writes() ? ERROR_SUCCESS : ERROR_CANCELLED; }) == ERROR_SUCCESS;
}

std::unique_ptr<ValueStore> OpenUserValues(const WCHAR* setName, const WCHAR* printerName)
{
    PerPrinterErr error = PerPrinterOK;
    auto values = std::make_unique<UserValues>(error, setName, printerName);
    // The constructor reports failure through `error`, so an object exists even then; it is
    // destroyed here instead of being handed out.
    return error == PerPrinterOK ? std::move(values) : nullptr;
}

std::unique_ptr<ValueStore> OpenPrinterValues(const WCHAR* printerName)
{
    // OpenPrinterW takes a null name to mean the print server itself, whose data must not be
    // mistaken for a printer's.
    if (!printerName || printerName[0] == 0)
        return nullptr;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_READ};
    HANDLE reader = nullptr;
    if (!OpenPrinterW(printerName, &reader, &access))
        return nullptr;
    // The store now owns `reader` and closes it in its destructor.
    return std::make_unique<PrinterValues>(reader, std::u16string(printerName));
}

} // namespace qx::settings
