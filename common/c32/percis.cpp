/*
 * Reads and writes typed values through a settings key that each kind of store picks in its
 * constructor. The constructor passes its key to Open, which keeps it in key_ only after a
 * successful probe; an empty key_ is what makes later calls fail. Reads go through ReadValue and
 * stores through Write, which check the key and the name and turn store codes into the library's
 * statuses. Type checks and conversions sit above them, in the public methods, which also stop
 * exceptions from leaving.
 */
#include "common/c32/percis.h"

#include "common/c32/csperprinter.h"
#include "common/c32/guard.h"
#include "platform/store/registry.h"
#include "platform/win/wide_string.h"

#include <cstring>
#include <span>

namespace {

// Any value name, so that opening a store touches the database without writing.
constexpr char16_t kProbeName[] = u"";

bool IsMissing(LONG status)
{
    return status == ERROR_FILE_NOT_FOUND;
}

// The view points into the value's bytes, so the value must outlive it. The text ends at the first
// null, or at the end of the data when there is none; an odd last byte is dropped by the division.
// 28 bytes holding 13 characters and a terminator give a length of 13.
std::u16string_view TextOf(const qx::store::Value& value)
{
    std::u16string_view text(reinterpret_cast<const char16_t*>(value.data.data()), value.data.size() / sizeof(char16_t));
    return text.substr(0, text.find(u'\0'));
}

bool IsText(const qx::store::Value& value)
{
    return value.type == REG_SZ || value.type == REG_EXPAND_SZ;
}

std::optional<DWORD> NumberOf(const qx::store::Value& value)
{
    // Both type and size must match, so the copy below reads exactly four bytes.
    if (value.type != REG_DWORD || value.data.size() != sizeof(DWORD))
        return std::nullopt;
    DWORD number = 0;
    std::memcpy(&number, value.data.data(), sizeof(number));
    return number;
}

} // namespace

PerCIS::~PerCIS() = default;

PerPrinterErr PerCIS::Open(qx::store::SettingsKey key)
{
    return qx::c32::Guarded([&] {
        qx::store::Value ignored;
        const LONG status = key.Get(kProbeName, ignored);
        // A missing value still proves that the store answers, so only other errors count as a
        // failed open.
        if (status != ERROR_SUCCESS && !IsMissing(status))
            return PerPrinterErrStore;
        // Set last, so a failed probe leaves the store refusing calls.
        key_ = std::move(key);
        return PerPrinterOK;
    });
}

// The one place where reads tell an absent value from a failing store. RetrieveOrStoreWord and
// RetrieveOrStoreStr depend on that difference, since they write their default only for
// PerPrinterErrNotFound.
PerPrinterErr PerCIS::ReadValue(LPCWSTR name, qx::store::Value& value) const
{
    if (!key_)
        return PerPrinterErrUnusable;
    if (name == nullptr)
        return PerPrinterErrInvalidArgument;
    const LONG status = key_->Get(name, value);
    if (status == ERROR_SUCCESS)
        return PerPrinterOK;
    return IsMissing(status) ? PerPrinterErrNotFound : PerPrinterErrStore;
}

std::optional<DWORD> PerCIS::ReadNumber(LPCWSTR name) const
{
    qx::store::Value value;
    return ReadValue(name, value) == PerPrinterOK ? NumberOf(value) : std::nullopt;
}

PerPrinterErr PerCIS::Write(LPCWSTR name, DWORD type, const void* data, DWORD size)
{
    if (!key_)
        return PerPrinterErrUnusable;
    // A null pointer is accepted with size 0, which lets an empty vector or an empty record be
    // stored.
    if (name == nullptr || (data == nullptr && size > 0))
        return PerPrinterErrInvalidArgument;
    const std::span<const BYTE> bytes(static_cast<const BYTE*>(data), size);
    return key_->Set(name, type, bytes) == ERROR_SUCCESS ? PerPrinterOK : PerPrinterErrStore;
}

WORD PerCIS::RetrieveWord(LPCWSTR name) const
{
    // Only the low 16 bits survive: a stored 0x12345 reads as 0x2345.
    return static_cast<WORD>(RetrieveDWord(name));
}

DWORD PerCIS::RetrieveDWord(LPCWSTR name) const
{
    try {
        return ReadNumber(name).value_or(0);
    } catch (...) {
        return 0;
    }
}

WORD PerCIS::RetrieveOrStoreWord(LPCWSTR name, WORD defaultValue)
{
    try {
        qx::store::Value value;
        const PerPrinterErr status = ReadValue(name, value);
        // Only an absent value is written. One of another type, or a store that fails, yields the
        // default and stays as it is. The result of the write is not reported, so the default
        // comes back either way.
        if (status == PerPrinterErrNotFound)
            StoreWord(name, defaultValue);
        const std::optional<DWORD> number = status == PerPrinterOK ? NumberOf(value) : std::nullopt;
        return number ? static_cast<WORD>(*number) : defaultValue;
    } catch (...) {
        return defaultValue;
    }
}

PerPrinterErr PerCIS::RetrieveStr(LPCWSTR name, LPWSTR buffer, DWORD characters) const
{
    if (buffer == nullptr || characters == 0)
        return PerPrinterErrInvalidArgument;
    // Emptied before anything can fail, so early returns and exceptions leave an empty string.
    buffer[0] = u'\0';
    return qx::c32::Guarded([&] {
        qx::store::Value value;
        const PerPrinterErr status = ReadValue(name, value);
        if (status != PerPrinterOK)
            return status;
        if (!IsText(value))
            return PerPrinterErrWrongType;
        if (!qx::CopyBounded(buffer, characters, TextOf(value))) {
            // Discards whatever the failed copy left behind.
            buffer[0] = u'\0';
            return PerPrinterErrBufferTooSmall;
        }
        return PerPrinterOK;
    });
}

// A result of 0 can also mean an empty string, a value that is not text, or a failed read. Callers
// that size a buffer from it must add one for the terminator.
DWORD PerCIS::RetrieveStrLen(LPCWSTR name) const
{
    try {
        qx::store::Value value;
        if (ReadValue(name, value) != PerPrinterOK || !IsText(value))
            return 0;
        return static_cast<DWORD>(TextOf(value).size());
    } catch (...) {
        return 0;
    }
}

PerPrinterErr PerCIS::RetrieveOrStoreStr(LPCWSTR name, LPWSTR buffer, DWORD characters, LPCWSTR defaultValue)
{
    const PerPrinterErr status = RetrieveStr(name, buffer, characters);
    if (status != PerPrinterErrNotFound)
        return status;
    // The default is needed only at this point; with a value already stored, a null default does
    // no harm.
    if (defaultValue == nullptr)
        return PerPrinterErrInvalidArgument;
    const PerPrinterErr stored = StoreStr(name, defaultValue);
    if (stored != PerPrinterOK)
        return stored;
    // Reading back puts the default through the same size check as a stored string. A default of
    // 13 characters with a 13-character buffer is therefore stored, yet the call returns
    // PerPrinterErrBufferTooSmall.
    return RetrieveStr(name, buffer, characters);
}

// The value's type is not looked at, so text and numbers come back as raw bytes too.
PerPrinterErr PerCIS::RetrieveGenericBytes(LPCWSTR name, LPVOID buffer, DWORD size, LPDWORD length) const
{
    if (length == nullptr || (buffer == nullptr && size > 0))
        return PerPrinterErrInvalidArgument;
    *length = 0;
    return qx::c32::Guarded([&] {
        qx::store::Value value;
        const PerPrinterErr status = ReadValue(name, value);
        if (status != PerPrinterOK)
            return status;
        if (value.data.size() > size)
            return PerPrinterErrBufferTooSmall;
        // The buffer may be null when size is 0, so an empty value must not reach memcpy.
        if (!value.data.empty())
            std::memcpy(buffer, value.data.data(), value.data.size());
        *length = static_cast<DWORD>(value.data.size());
        return PerPrinterOK;
    });
}

PerPrinterErr PerCIS::RetrieveValue(LPCWSTR name, DWORD* type, std::vector<BYTE>* data) const
{
    if (type == nullptr || data == nullptr)
        return PerPrinterErrInvalidArgument;
    *type = REG_NONE;
    data->clear();
    return qx::c32::Guarded([&] {
        qx::store::Value value;
        const PerPrinterErr status = ReadValue(name, value);
        // The outputs were reset above and are filled only on success, so a failure cannot leave a
        // type without its data.
        if (status == PerPrinterOK) {
            *type = value.type;
            *data = std::move(value.data);
        }
        return status;
    });
}

PerPrinterErr PerCIS::StoreStr(LPCWSTR name, LPCWSTR value)
{
    if (value == nullptr)
        return PerPrinterErrInvalidArgument;
    // The terminator is stored with the text: "abc" takes (3 + 1) * 2 = 8 bytes. The size is
    // checked before it is narrowed to DWORD.
    const size_t bytes = (std::char_traits<char16_t>::length(value) + 1) * sizeof(char16_t);
    if (bytes > 0xFFFFFFFFu)
        return PerPrinterErrInvalidArgument;
    return qx::c32::Guarded([&] { return Write(name, REG_SZ, value, static_cast<DWORD>(bytes)); });
}

PerPrinterErr PerCIS::StoreWord(LPCWSTR name, WORD value)
{
    // Words are stored as REG_DWORD, the only type NumberOf accepts, so either numeric read finds
    // them.
    return StoreDWord(name, value);
}

PerPrinterErr PerCIS::StoreDWord(LPCWSTR name, DWORD value)
{
    return qx::c32::Guarded([&] { return Write(name, REG_DWORD, &value, sizeof(value)); });
}

PerPrinterErr PerCIS::StoreGenericBytes(LPCWSTR name, LPCVOID data, DWORD size)
{
    return qx::c32::Guarded([&] { return Write(name, REG_BINARY, data, size); });
}

PerPrinterErr PerCIS::StoreValue(LPCWSTR name, DWORD type, const std::vector<BYTE>& data)
{
    if (data.size() > 0xFFFFFFFFu)
        return PerPrinterErrInvalidArgument;
    return qx::c32::Guarded([&] { return Write(name, type, data.data(), static_cast<DWORD>(data.size())); });
}

PerPrinterErr PerCIS::Delete(LPCWSTR name)
{
    if (!key_)
        return PerPrinterErrUnusable;
    if (name == nullptr)
        return PerPrinterErrInvalidArgument;
    return qx::c32::Guarded([&] {
        const LONG status = key_->Delete(name);
        if (status == ERROR_SUCCESS)
            return PerPrinterOK;
        return IsMissing(status) ? PerPrinterErrNotFound : PerPrinterErrStore;
    });
}

PerMachine::PerMachine(PerPrinterErr& error)
{
    error = Open(qx::store::PerMachine());
}

PerUserMachine::PerUserMachine(PerPrinterErr& error)
{
    error = Open(qx::store::PerUserMachine());
}

PerSpooler::PerSpooler(PerPrinterErr& error)
{
    error = Open(qx::store::PerSpooler());
}

PerPUMP::PerPUMP(PerPrinterErr& error)
{
    error = Open(qx::store::PerPUMP());
}

PerDDIProfiler::PerDDIProfiler(PerPrinterErr& error)
{
    error = Open(qx::store::PerDDIProfiler());
}

PerUserComboSetting::PerUserComboSetting(PerPrinterErr& error, LPCWSTR setName, LPCWSTR printerName)
{
    // Null and empty names are turned away before they reach the store, and key_ stays empty.
    error = setName == nullptr || *setName == u'\0' || printerName == nullptr || *printerName == u'\0'
                ? PerPrinterErrInvalidArgument
                : qx::c32::Guarded([&] {
                      // The adoption has to succeed before the key is opened; otherwise the store
                      // stays closed and reports PerPrinterErrStore.
                      if (qx::store::AdoptSharedComboSetting(setName, printerName) != ERROR_SUCCESS)
                          return PerPrinterErrStore;
                      return Open(qx::store::PerUserComboSetting(setName, printerName));
                  });
}

PerUserFriendlyName::PerUserFriendlyName(PerPrinterErr& error, const CSPerPrinter& printer)
{
    // A printer object without a friendly name gives no key to open, so the store reports
    // PerPrinterErrUnusable.
    LPCWSTR name = printer.GetCStr(CSPerPrinterFriendlyName);
    error = name == nullptr ? PerPrinterErrUnusable
                            : qx::c32::Guarded([&] { return Open(qx::store::PerUserFriendlyName(name)); });
}
