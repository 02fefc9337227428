#pragma once
// The current user's custom paper sizes for one printer, read from the per-user setting
// "CustPaperSize".
// Custom code c (48 to 62) is capability paper id c - 12, DEVMODE paper c + 256 and
// string id c + 416.
#include <optional>
#include <string>

#include "common/c32/percis.h"
#include "inc/custpaper.h"

namespace qx::capdb {

inline constexpr WORD kCustomCodeToPaperId = 12;     // paper id = code - 12
inline constexpr WORD kCustomCodeToDevMode = 256;    // DEVMODE paper = code + 256
inline constexpr WORD kCustomCodeToStringId = 416;   // string id = code + 416

struct CustomPaper {
    std::u16string name;
    CUSTPAPERREC record;
};

// The name under "Cust:Set:<index>" of a custom paper store; empty when it is missing or not
// a name of at most `maxChars` characters. The editor reads both of its stores through these.
std::u16string ReadCustomPaperName(const PerCIS& store, DWORD index, size_t maxChars);
// The record of the paper `name`; nothing when it is missing or not eight bytes of REG_BINARY.
std::optional<CUSTPAPERREC> ReadCustomPaperRecord(const PerCIS& store, std::u16string_view name);

class CustomPaperStore {
public:
    // The user's papers of the printer `printerName`; none without a printer name.
    explicit CustomPaperStore(const WCHAR* printerName);

    // "Cust:NumSettings" as stored (0 when absent or the store cannot be opened).
    DWORD Count() const;
    // Set `index`: its name and its 8-byte record; nothing when either is missing.
    std::optional<CustomPaper> Paper(DWORD index) const;
    // The first size, in index order among the first 15 the count covers, that has `code`.
    std::optional<CustomPaper> Find(WORD code) const;

private:
    PerPrinterErr error_ = PerPrinterOK;
    PerUserComboSetting store_;
};

} // namespace qx::capdb
