/*
 * Gives out Quick Set identifiers from a counter in the per-machine store. AllocateId reads the
 * counter, raises it past the highest number its caller knows, and returns the new number once it
 * is stored.
 */
#include "ui/settings/quickset/quickset_ids.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/c32/percis.h"

namespace qx::settings::quicksets {
namespace {

constexpr WCHAR kLastIdName[] = u"QS:LastId";
constexpr DWORD kHighestId = 0x7FFFFFFF;
// 1 is Factory Defaults; stored sets start at 3.
constexpr DWORD kLowestLastId = 2;

} // namespace

DWORD AllocateId(DWORD highestKnown)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine machine(error);
    if (error != PerPrinterOK)
        return 0;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    DWORD last = 0;
    const PerPrinterErr status = machine.RetrieveValue(kLastIdName, &type, &data);
    if (status == PerPrinterOK && type == REG_DWORD && data.size() == sizeof last)
        std::memcpy(&last, data.data(), sizeof last);
    else if (status != PerPrinterErrNotFound)
        return 0;
    // With no counter yet the first result is 3; a counter of 5 and a highestKnown of 8 give 9.
    const DWORD highest = std::max({last, highestKnown, kLowestLastId});
    if (highest >= kHighestId)
        return 0;
    return machine.StoreDWord(kLastIdName, highest + 1) == PerPrinterOK ? highest + 1 : 0;
}

} // namespace qx::settings::quicksets
