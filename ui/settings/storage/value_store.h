#pragma once
// Where named settings live: one set of the current user's values, or the data of a printer,
// which every user of the printer shares. Both hold numbers, texts and fixed-size records by
// value name; a value read back is used only when its type and size are the ones written.
#include <functional>
#include <memory>

#include "platform/store/settings.h"
#include "platform/win/last_error.h"
#include "platform/win/types.h"

namespace qx::settings {

class ValueStore {
public:
    virtual ~ValueStore() = default;

    // ERROR_SUCCESS with the number; ERROR_FILE_NOT_FOUND when absent; another code when the
    // value cannot be read or is no number.
    virtual DWORD ReadNumber(const WCHAR* name, DWORD* out) = 0;
    // At most chars - 1 characters and the terminator; false (and an empty text) when the
    // value is absent, no text, or longer.
    virtual bool ReadText(const WCHAR* name, WCHAR* out, int chars) = 0;
    // Exactly `size` bytes; false (and `out` untouched) for a value of another size or type.
    virtual bool ReadRecord(const WCHAR* name, void* out, DWORD size) = 0;
    // The value as stored, whatever its type and size; codes as ReadNumber's.
    virtual DWORD ReadValue(const WCHAR* name, qx::store::Value* out) = 0;

    virtual bool WriteNumber(const WCHAR* name, DWORD value) = 0;
    virtual bool WriteText(const WCHAR* name, const WCHAR* text) = 0;
    virtual bool WriteRecord(const WCHAR* name, const void* data, DWORD size) = 0;
    virtual bool WriteValue(const WCHAR* name, const qx::store::Value& value) = 0;
    // A value that is already absent counts as deleted.
    virtual bool Delete(const WCHAR* name) = 0;
};

// Gives `to` the value of `from` as stored, whatever its type, or deletes `to` when `from` is
// absent: an entry moves whole even when this program cannot read it. False when `from`
// cannot be read or a write failed.
bool CopyValue(ValueStore& values, const WCHAR* from, const WCHAR* to);

// A value of printer data as stored, whatever its type and size; codes as ReadNumber's.
DWORD ReadPrinterValue(HANDLE printer, const WCHAR* name, qx::store::Value* out);

// Runs `writes` so that what it writes to the user's values and the printers' data is kept
// together when it gives true, and none of it otherwise, nor when the process is stopped part
// way: no one ever reads a change half made.
bool WriteTogether(const std::function<bool()>& writes);

// The current user's set of values of that name for the printer; null when the user's store
// cannot be opened or there is no printer name.
std::unique_ptr<ValueStore> OpenUserValues(const WCHAR* setName, const WCHAR* printerName);
// The printer's data, read through a handle opened for reading; writes go through a second
// handle opened with all access when the first write asks for it, and fail when that is
// refused. Null when the printer cannot be opened for reading.
std::unique_ptr<ValueStore> OpenPrinterValues(const WCHAR* printerName);

} // namespace qx::settings
