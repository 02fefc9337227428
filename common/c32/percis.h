#pragma once
// Settings stores: typed values named by wide strings, kept in the machine's settings
// store. Each kind keeps its values under a key of its own, per machine or per user.
// A store whose constructor reported an error refuses every call.
#include "common/c32/c32_status.h"
#include "platform/store/settings.h"
#include "platform/win/types.h"

#include <optional>
#include <vector>

class CSPerPrinter;

class PerCIS {
public:
    virtual ~PerCIS();

    // 0 when the value is absent or not a number.
    WORD RetrieveWord(LPCWSTR name) const;
    DWORD RetrieveDWord(LPCWSTR name) const;
    // The stored word; when the value is absent the default is stored and returned.
    WORD RetrieveOrStoreWord(LPCWSTR name, WORD defaultValue);

    // PerPrinterOK when the string was found and fits with its terminator; on any failure
    // the buffer holds an empty string.
    PerPrinterErr RetrieveStr(LPCWSTR name, LPWSTR buffer, DWORD characters) const;
    // Characters without the terminator; 0 when absent.
    DWORD RetrieveStrLen(LPCWSTR name) const;
    // The stored string, after storing the default when the value is absent.
    PerPrinterErr RetrieveOrStoreStr(LPCWSTR name, LPWSTR buffer, DWORD characters, LPCWSTR defaultValue);
    // *length receives the bytes copied: 0 when the value is absent or does not fit
    // (then the buffer is untouched and the result says why).
    PerPrinterErr RetrieveGenericBytes(LPCWSTR name, LPVOID buffer, DWORD size, LPDWORD length) const;
    // The value as stored, with its type; on any failure the type is REG_NONE and no bytes.
    PerPrinterErr RetrieveValue(LPCWSTR name, DWORD* type, std::vector<BYTE>* data) const;

    PerPrinterErr StoreStr(LPCWSTR name, LPCWSTR value);
    PerPrinterErr StoreWord(LPCWSTR name, WORD value);
    PerPrinterErr StoreDWord(LPCWSTR name, DWORD value);
    PerPrinterErr StoreGenericBytes(LPCWSTR name, LPCVOID data, DWORD size);
    // A value of any type, as RetrieveValue gives it back.
    PerPrinterErr StoreValue(LPCWSTR name, DWORD type, const std::vector<BYTE>& data);
    PerPrinterErr Delete(LPCWSTR name);

protected:
    PerCIS() = default;
    // Opens the store behind `key`; the status is what the kind's constructor reports.
    PerPrinterErr Open(qx::store::SettingsKey key);

private:
    std::optional<DWORD> ReadNumber(LPCWSTR name) const;
    PerPrinterErr ReadValue(LPCWSTR name, qx::store::Value& value) const;
    PerPrinterErr Write(LPCWSTR name, DWORD type, const void* data, DWORD size);

    std::optional<qx::store::SettingsKey> key_;
};

// Machine-wide options and switches.
class PerMachine : public PerCIS {
public:
    explicit PerMachine(PerPrinterErr& error);
};

// The current user's values that are not tied to a printer.
class PerUserMachine : public PerCIS {
public:
    explicit PerUserMachine(PerPrinterErr& error);
};

// Values of the printing road that the spooler's side reads.
class PerSpooler : public PerCIS {
public:
    explicit PerSpooler(PerPrinterErr& error);
};

// The usage log's switches.
class PerPUMP : public PerCIS {
public:
    explicit PerPUMP(PerPrinterErr& error);
};

// The drawing-call profiler's switches.
class PerDDIProfiler : public PerCIS {
public:
    explicit PerDDIProfiler(PerPrinterErr& error);
};

// One named set of the current user's values for one printer ("QuickSets", "Watermarks", ...).
class PerUserComboSetting : public PerCIS {
public:
    PerUserComboSetting(PerPrinterErr& error, LPCWSTR setName, LPCWSTR printerName);
};

// The current user's values for one printer, keyed by the printer's name.
class PerUserFriendlyName : public PerCIS {
public:
    PerUserFriendlyName(PerPrinterErr& error, const CSPerPrinter& printer);
};
