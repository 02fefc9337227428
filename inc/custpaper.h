#pragma once
// Custom paper sizes as both of their stores keep them: the per-user setting "CustPaperSize"
// and the printer's data use the same value names, and both hold each paper's size as one
// CUSTPAPERREC under "CustName:<name>". The capability library reads the per-user papers, the
// custom paper editor writes both kinds.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/store/registry.h"
#include "platform/win/types.h"

#pragma pack(push, 1)
struct CUSTPAPERREC {
    WORD wWidth;  // 1/300 inch
    WORD wHeight; // 1/300 inch
    WORD wUnit;   // the unit the editor showed it in: 0 millimetres, 1 inches
    WORD wCustomCode; // 47 for a printer-wide paper, 48 to 62 for a user's
};
#pragma pack(pop)

static_assert(sizeof(CUSTPAPERREC) == 8);
static_assert(offsetof(CUSTPAPERREC, wHeight) == 2 && offsetof(CUSTPAPERREC, wUnit) == 4 &&
              offsetof(CUSTPAPERREC, wCustomCode) == 6);

namespace custpaper {

inline constexpr WCHAR kSetName[] = u"CustPaperSize";
inline constexpr WCHAR kCountValue[] = u"Cust:NumSettings";
inline constexpr WCHAR kChangedValue[] = u"CustChanged";
inline constexpr WCHAR kLastIndexValue[] = u"Cust:LastNdx";

inline constexpr WORD kPrinterWideCode = 47;
inline constexpr WORD kFirstUserCode = 48;
inline constexpr WORD kLastUserCode = 62;
inline constexpr DWORD kMaxUserPapers = kLastUserCode - kFirstUserCode + 1;

// The longest names each store gives back: printer data is read into 256 bytes.
inline constexpr size_t kUserNameChars = 255;
inline constexpr size_t kPrinterNameChars = 127;

inline bool IsUserCode(WORD code) { return code >= kFirstUserCode && code <= kLastUserCode; }

// "Cust:Set:<index>", the name of the paper at that index.
inline std::u16string SetValueName(DWORD index)
{
    const std::string digits = std::to_string(index);
    return u"Cust:Set:" + std::u16string(digits.begin(), digits.end());
}

// "CustName:<name>", the paper's record.
inline std::u16string RecordValueName(std::u16string_view name) { return u"CustName:" + std::u16string(name); }

// A stored name as both stores' readers take it: REG_SZ only, up to its first NUL, and
// nothing when it holds more than `maxChars` characters.
inline std::u16string NameFromValue(DWORD type, const BYTE* data, size_t bytes, size_t maxChars)
{
    if (type != REG_SZ || data == nullptr)
        return {};
    std::u16string text(bytes / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), data, text.size() * sizeof(char16_t));
    text.resize(std::min(text.size(), text.find(u'\0')));
    return text.size() <= maxChars ? text : std::u16string();
}

// A stored record: exactly eight bytes of REG_BINARY; nothing otherwise.
inline std::optional<CUSTPAPERREC> RecordFromValue(DWORD type, const BYTE* data, size_t bytes)
{
    CUSTPAPERREC record{};
    if (type != REG_BINARY || data == nullptr || bytes != sizeof record)
        return std::nullopt;
    std::memcpy(&record, data, sizeof record);
    return record;
}

} // namespace custpaper
