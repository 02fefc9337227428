#pragma once
// Typed values under one registry key, for the settings stores of the common library
// and the spooler's printer data. A key is named by its scope and a backslash path;
// writing a value creates the key. Results are Windows error codes (ERROR_SUCCESS,
// ERROR_FILE_NOT_FOUND for a missing key or value, ...).
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/registry.h"

namespace qx::store {

enum class Scope { Machine, User };

struct Value {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

class SettingsKey {
public:
    SettingsKey(Scope scope, std::u16string path) : scope_(scope), path_(std::move(path)) {}

    LONG Get(std::u16string_view name, Value& value) const;
    LONG Set(std::u16string_view name, DWORD type, std::span<const BYTE> data) const;
    LONG Delete(std::u16string_view name) const;

    // A REG_DWORD of four bytes; nothing for a missing value or another type.
    std::optional<DWORD> GetDword(std::u16string_view name) const;
    LONG SetDword(std::u16string_view name, DWORD value) const;
    // A REG_SZ or REG_EXPAND_SZ up to its first zero; nothing otherwise.
    std::optional<std::u16string> GetString(std::u16string_view name) const;
    // Stored as REG_SZ with its terminating zero.
    LONG SetString(std::u16string_view name, std::u16string_view value) const;

    Scope scope() const { return scope_; }
    const std::u16string& path() const { return path_; }

private:
    Scope scope_;
    std::u16string path_;
};

// The key of the settings stores below, under HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER.
inline constexpr std::u16string_view kSettingsKeyPath = u"Software\\QX\\Printers";

// The settings stores of the common library.
SettingsKey PerMachine();
SettingsKey PerUserMachine();
SettingsKey PerSpooler();
SettingsKey PerPUMP();
SettingsKey PerDDIProfiler();
// One named set of the current user's values for one printer.
SettingsKey PerUserComboSetting(std::u16string_view setName, std::u16string_view printerName);
// Each set was once one for every printer: a printer's set that does not exist yet starts as a
// copy of that shared set, so nothing stored before is lost from view. ERROR_SUCCESS when the
// printer's set exists or there was nothing to copy.
LONG AdoptSharedComboSetting(std::u16string_view setName, std::u16string_view printerName);
SettingsKey PerUserFriendlyName(std::u16string_view printerName);

// A name used as one key of a path: backslashes become commas, as the spooler
// does for printer connections, so a name never reaches outside its key.
std::u16string KeyNameOf(std::u16string_view name);

} // namespace qx::store
