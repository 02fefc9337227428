/*
 * Keeps numbered lists of custom papers in a user's settings and in printer data, turning each
 * store's status codes and raw bytes into the same kind of answer. An index leads to a name and
 * the name leads to the record, so a reader goes from count to names to records. The user side
 * works through one settings object, the printer side through a read handle and an optional write
 * handle opened in its constructor. Writing or deleting one value leaves the others alone, so the
 * caller has to keep count, names and records in step.
 */
#include "ui/settings/custpaper/custom_paper_values.h"

#include <cstring>

#include "capdb/custom_paper_store.h"
#include "platform/spool/winspool.h"
#include "ui/settings/storage/value_store.h"

namespace {

// Printer-data names are read into 256 bytes.
constexpr DWORD kPrinterNameBytes = 256;

} // namespace

// `error_` is declared before `store_`, so it is already initialised when it is passed here; keep
// that order.
UserPaperValues::UserPaperValues(const WCHAR* printerName) : store_(error_, custpaper::kSetName, printerName) {}

// Folds every failure into nothing. A caller that must tell a missing count from a damaged one
// needs ReadCount.
std::optional<DWORD> CustomPaperValues::Count() const
{
    DWORD count = 0;
    return ReadCount(&count) == ERROR_SUCCESS ? std::optional(count) : std::nullopt;
}

// Closes gaps in the numbering: to remove paper 1 of 0 to 2, a caller can copy name 2 to 1 and
// then delete name 2. The record needs no move, since it is filed under the name and not the
// index.
bool CustomPaperValues::CopyName(DWORD from, DWORD to)
{
    qx::store::Value value;
    const DWORD status = ReadNameValue(from, &value);
    // Only a name known to be missing deletes the target. Any other read failure returns false and
    // leaves `to` untouched, so a passing fault does not cost a name.
    if (status == ERROR_FILE_NOT_FOUND)
        return DeleteName(to);
    return status == ERROR_SUCCESS && WriteNameValue(to, value);
}

DWORD UserPaperValues::ReadCount(DWORD* count) const
{
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    const PerPrinterErr status = store_.RetrieveValue(custpaper::kCountValue, &type, &data);
    if (status == PerPrinterErrNotFound)
        return ERROR_FILE_NOT_FOUND;
    if (status != PerPrinterOK)
        return ERROR_READ_FAULT;
    // A count stored with another type or size is reported as invalid instead of being partly
    // copied; `*count` is written only on success.
    if (type != REG_DWORD || data.size() != sizeof *count)
        return ERROR_INVALID_DATA;
    std::memcpy(count, data.data(), sizeof *count);
    return ERROR_SUCCESS;
}

std::u16string UserPaperValues::Name(DWORD index) const
{
    return qx::capdb::ReadCustomPaperName(store_, index, custpaper::kUserNameChars);
}

std::optional<CUSTPAPERREC> UserPaperValues::Record(std::u16string_view name) const
{
    return qx::capdb::ReadCustomPaperRecord(store_, name);
}

bool UserPaperValues::SetCount(DWORD count) { return store_.StoreDWord(custpaper::kCountValue, count) == PerPrinterOK; }

bool UserPaperValues::SetName(DWORD index, std::u16string_view name)
{
    // The store takes a terminated string, and a view need not be terminated.
    const std::u16string text(name);
    return store_.StoreStr(custpaper::SetValueName(index).c_str(), text.c_str()) == PerPrinterOK;
}

DWORD UserPaperValues::ReadNameValue(DWORD index, qx::store::Value* out) const
{
    const PerPrinterErr status = store_.RetrieveValue(custpaper::SetValueName(index).c_str(), &out->type, &out->data);
    // Missing must stay distinct from unreadable here, because CopyName deletes its target on
    // ERROR_FILE_NOT_FOUND.
    return status == PerPrinterOK ? ERROR_SUCCESS : status == PerPrinterErrNotFound ? ERROR_FILE_NOT_FOUND : ERROR_READ_FAULT;
}

bool UserPaperValues::WriteNameValue(DWORD index, const qx::store::Value& value)
{
    return store_.StoreValue(custpaper::SetValueName(index).c_str(), value.type, value.data) == PerPrinterOK;
}

bool UserPaperValues::SetRecord(std::u16string_view name, const CUSTPAPERREC& record)
{
    return store_.StoreGenericBytes(custpaper::RecordValueName(name).c_str(), &record, sizeof record) == PerPrinterOK;
}

bool UserPaperValues::Delete(const std::u16string& valueName)
{
    const PerPrinterErr status = store_.Delete(valueName.c_str());
    // Not found counts as success, so a delete can be repeated after a partly finished change.
    return status == PerPrinterOK || status == PerPrinterErrNotFound;
}

bool UserPaperValues::DeleteName(DWORD index) { return Delete(custpaper::SetValueName(index)); }

bool UserPaperValues::DeleteRecord(std::u16string_view name) { return Delete(custpaper::RecordValueName(name)); }

DWORD UserPaperValues::Changed() const { return store_.RetrieveDWord(custpaper::kChangedValue); }

bool UserPaperValues::SetChanged(DWORD changed)
{
    return store_.StoreDWord(custpaper::kChangedValue, changed) == PerPrinterOK;
}

DWORD UserPaperValues::LastIndex() const { return store_.RetrieveDWord(custpaper::kLastIndexValue); }

bool UserPaperValues::SetLastIndex(DWORD index)
{
    return store_.StoreDWord(custpaper::kLastIndexValue, index) == PerPrinterOK;
}

PrinterPaperValues::PrinterPaperValues(const WCHAR* printerName, bool forWriting)
{
    // OpenPrinterW takes a null name as the local print server, so such a name is stopped here.
    // Both handles then stay null, reads find nothing and writes return false.
    if (printerName == nullptr || printerName[0] == 0)
        return;
    // Reading has a handle of its own with the lesser right, so a user who is refused full access
    // can still see the papers.
    PRINTER_DEFAULTSW reading{nullptr, nullptr, PRINTER_READ};
    if (!OpenPrinterW(printerName, &reader_, &reading))
        reader_ = nullptr;
    PRINTER_DEFAULTSW writing{nullptr, nullptr, PRINTER_ALL_ACCESS};
    // A refused write handle is not reported here; it shows when Write or Delete returns false.
    if (forWriting && !OpenPrinterW(printerName, &writer_, &writing))
        writer_ = nullptr;
}

PrinterPaperValues::~PrinterPaperValues()
{
    if (writer_)
        ClosePrinter(writer_);
    if (reader_)
        ClosePrinter(reader_);
}

DWORD PrinterPaperValues::ReadCount(DWORD* count) const
{
    // The number is read into a local, so the caller's `*count` keeps its value on every failure.
    DWORD type = REG_NONE, needed = 0, value = 0;
    if (!reader_)
        return ERROR_INVALID_HANDLE;
    const DWORD status = GetPrinterDataW(reader_, custpaper::kCountValue, &type, reinterpret_cast<BYTE*>(&value),
                                         sizeof value, &needed);
    // ERROR_MORE_DATA means the stored value is larger than a DWORD, so it is no valid count. A
    // shorter one, say 2 bytes, reads successfully and is caught by the size check below.
    if (status != ERROR_SUCCESS)
        return status == ERROR_MORE_DATA ? ERROR_INVALID_DATA : status;
    if (type != REG_DWORD || needed != sizeof value)
        return ERROR_INVALID_DATA;
    *count = value;
    return ERROR_SUCCESS;
}

std::u16string PrinterPaperValues::Name(DWORD index) const
{
    BYTE buffer[kPrinterNameBytes] = {};
    DWORD type = REG_NONE, needed = 0;
    // A name over 256 bytes fails with ERROR_MORE_DATA and comes back empty, like a missing one.
    // CopyName can still move it, as it does not use this buffer.
    if (!reader_ || GetPrinterDataW(reader_, custpaper::SetValueName(index).c_str(), &type, buffer, sizeof buffer,
                                    &needed) != ERROR_SUCCESS)
        return {};
    return custpaper::NameFromValue(type, buffer, needed, custpaper::kPrinterNameChars);
}

std::optional<CUSTPAPERREC> PrinterPaperValues::Record(std::u16string_view name) const
{
    // The buffer is exactly one record long, so a larger value fails the read; type and actual
    // length go on to RecordFromValue.
    BYTE buffer[sizeof(CUSTPAPERREC)] = {};
    DWORD type = REG_NONE, needed = 0;
    if (!reader_ || GetPrinterDataW(reader_, custpaper::RecordValueName(name).c_str(), &type, buffer, sizeof buffer,
                                    &needed) != ERROR_SUCCESS)
        return std::nullopt;
    return custpaper::RecordFromValue(type, buffer, needed);
}

bool PrinterPaperValues::Write(const std::u16string& valueName, DWORD type, const void* data, DWORD size)
{
    // Without a write handle this is false before the spooler is called, which covers the count,
    // names and records alike.
    return writer_ && SetPrinterDataW(writer_, valueName.c_str(), type, static_cast<const BYTE*>(data), size) ==
                          ERROR_SUCCESS;
}

bool PrinterPaperValues::Delete(const std::u16string& valueName)
{
    if (!writer_)
        return false;
    const DWORD status = DeletePrinterDataW(writer_, valueName.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool PrinterPaperValues::SetCount(DWORD count) { return Write(custpaper::kCountValue, REG_DWORD, &count, sizeof count); }

bool PrinterPaperValues::SetName(DWORD index, std::u16string_view name)
{
    const std::u16string text(name);
    // The size is in bytes and includes the terminator: a name of 3 characters is stored as 8
    // bytes.
    return Write(custpaper::SetValueName(index), REG_SZ, text.c_str(),
                 static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

DWORD PrinterPaperValues::ReadNameValue(DWORD index, qx::store::Value* out) const
{
    // A null reader gives ERROR_INVALID_HANDLE, not ERROR_FILE_NOT_FOUND, so CopyName fails
    // instead of deleting the target.
    return reader_ ? qx::settings::ReadPrinterValue(reader_, custpaper::SetValueName(index).c_str(), out)
                   : ERROR_INVALID_HANDLE;
}

bool PrinterPaperValues::WriteNameValue(DWORD index, const qx::store::Value& value)
{
    // Type and bytes go back just as they were read, with no terminator added or checked.
    return Write(custpaper::SetValueName(index), value.type, value.data.data(), static_cast<DWORD>(value.data.size()));
}

bool PrinterPaperValues::SetRecord(std::u16string_view name, const CUSTPAPERREC& record)
{
    return Write(custpaper::RecordValueName(name), REG_BINARY, &record, sizeof record);
}

bool PrinterPaperValues::DeleteName(DWORD index) { return Delete(custpaper::SetValueName(index)); }

bool PrinterPaperValues::DeleteRecord(std::u16string_view name) { return Delete(custpaper::RecordValueName(name)); }
