/*
 * Keeps one process-wide list of calls that are to fail, guarded by a mutex, which RefusalOf
 * searches by call and name.
 */
#include "platform/spool/spool_refusal.h"

#include <mutex>
#include <string>
#include <vector>

#include "platform/win/last_error.h"
#include "platform/win/wide_string.h"

namespace qx::spool {
namespace {

struct Refusal {
    RefusedCall call;
    std::u16string name;
    DWORD error;
};

struct Refusals {
    std::mutex mutex;
    std::vector<Refusal> list;
};

Refusals& TheRefusals()
{
    // Built on first use, which the language makes safe between threads, and then shared by the
    // three functions below.
    static Refusals refusals;
    return refusals;
}

} // namespace

void RefuseForTests(RefusedCall call, std::u16string_view name, DWORD error)
{
    Refusals& refusals = TheRefusals();
    std::lock_guard lock(refusals.mutex);
    refusals.list.push_back({call, std::u16string(name), error});
}

void ClearRefusalsForTests()
{
    Refusals& refusals = TheRefusals();
    std::lock_guard lock(refusals.mutex);
    refusals.list.clear();
}

DWORD RefusalOf(RefusedCall call, std::u16string_view name)
{
    Refusals& refusals = TheRefusals();
    std::lock_guard lock(refusals.mutex);
    // The earliest match decides, so another error for the same call and name takes effect only
    // after the list is cleared.
    for (const Refusal& refusal : refusals.list) {
        if (refusal.call == call && EqualsNoCase(refusal.name, name))
            return refusal.error;
    }
    return ERROR_SUCCESS;
}

} // namespace qx::spool
