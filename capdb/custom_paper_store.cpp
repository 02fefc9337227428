#include "capdb/custom_paper_store.h"

#include <algorithm>
#include <string>

namespace qx::capdb {
namespace {

constexpr WCHAR kSetName[] = u"CustPaperSize";
constexpr WCHAR kCountName[] = u"Cust:NumSettings";
constexpr DWORD kNameLength = 256;

std::u16string SetValueName(DWORD index)
{
    const std::string digits = std::to_string(index);
    return u"Cust:Set:" + std::u16string(digits.begin(), digits.end());
}

} // namespace

CustomPaperStore::CustomPaperStore() : store_(error_, kSetName) {}

DWORD CustomPaperStore::Count() const
{
    return error_ == PerPrinterOK ? store_.RetrieveDWord(kCountName) : 0;
}

std::optional<CustomPaper> CustomPaperStore::Paper(DWORD index) const
{
    if (error_ != PerPrinterOK)
        return std::nullopt;
    WCHAR name[kNameLength] = {};
    if (store_.RetrieveStr(SetValueName(index).c_str(), name, kNameLength) != PerPrinterOK)
        return std::nullopt;
    CustomPaper paper{name, {}};
    DWORD length = 0;
    const std::u16string recordValue = u"CustName:" + paper.name;
    store_.RetrieveGenericBytes(recordValue.c_str(), &paper.record, sizeof(paper.record), &length);
    if (length != sizeof(paper.record))
        return std::nullopt;
    return paper;
}

std::optional<CustomPaper> CustomPaperStore::Find(WORD code) const
{
    const DWORD count = std::min(Count(), kMaxCustomPapers);
    for (DWORD index = 0; index < count; ++index) {
        std::optional<CustomPaper> paper = Paper(index);
        if (paper && paper->record.wCustomCode == code)
            return paper;
    }
    return std::nullopt;
}

} // namespace qx::capdb
