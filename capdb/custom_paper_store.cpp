/*
 * Reads custom papers in two steps: a set index leads to a name, and the name leads to the record
 * with size and code. Paper joins the steps, and Find walks the indexes for a code. No papers are
 * kept here, so each call asks the store again.
 */
#include "capdb/custom_paper_store.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qx::capdb {

std::u16string ReadCustomPaperName(const PerCIS& store, DWORD index, size_t maxChars)
{
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    store.RetrieveValue(custpaper::SetValueName(index).c_str(), &type, &data);
    return custpaper::NameFromValue(type, data.data(), data.size(), maxChars);
}

std::optional<CUSTPAPERREC> ReadCustomPaperRecord(const PerCIS& store, std::u16string_view name)
{
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    store.RetrieveValue(custpaper::RecordValueName(name).c_str(), &type, &data);
    return custpaper::RecordFromValue(type, data.data(), data.size());
}

// error_ is declared before store_, so its initial value is set before the store reports into it.
CustomPaperStore::CustomPaperStore(const WCHAR* printerName) : store_(error_, custpaper::kSetName, printerName) {}

DWORD CustomPaperStore::Count() const
{
    return error_ == PerPrinterOK ? store_.RetrieveDWord(custpaper::kCountValue) : 0;
}

std::optional<CustomPaper> CustomPaperStore::Paper(DWORD index) const
{
    if (error_ != PerPrinterOK)
        return std::nullopt;
    std::u16string name = ReadCustomPaperName(store_, index, custpaper::kUserNameChars);
    if (name.empty())
        return std::nullopt;
    const std::optional<CUSTPAPERREC> record = ReadCustomPaperRecord(store_, name);
    if (!record)
        return std::nullopt;
    return CustomPaper{std::move(name), *record};
}

std::optional<CustomPaper> CustomPaperStore::Find(WORD code) const
{
    // The cap bounds the walk whatever count is stored: 40 gives 15.
    const DWORD count = std::min(Count(), custpaper::kMaxUserPapers);
    for (DWORD index = 0; index < count; ++index) {
        std::optional<CustomPaper> paper = Paper(index);
        // A broken set is passed over, and the first of several equal codes wins.
        if (paper && paper->record.wCustomCode == code)
            return paper;
    }
    return std::nullopt;
}

} // namespace qx::capdb
