#pragma once
// The driver's hooks by engine function index, as DrvEnableDriver handed them out.
#include "platform/gdi/driver_interface.h"

#include <array>

namespace qx::host {

class HookTable {
public:
    void Set(ULONG index, PFN function)
    {
        if (index < INDEX_LAST)
            functions_[index] = function;
    }
    bool Has(ULONG index) const { return index < INDEX_LAST && functions_[index]; }

    // The hook as its own type; null when the driver did not hand it out.
    template <class Function>
    Function Get(ULONG index) const
    {
        return Has(index) ? reinterpret_cast<Function>(functions_[index]) : nullptr;
    }

private:
    std::array<PFN, INDEX_LAST> functions_{};
};

} // namespace qx::host
