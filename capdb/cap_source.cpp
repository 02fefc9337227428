/*
 * Supplies capability tables and strings, by default from the resources of the module in
 * Monitor::hInst. A caller can put another source in their place through one atomic pointer, which
 * is read anew at each request for the active source.
 */
#include "capdb/cap_source.h"

#include <atomic>

#include "inc/capability_records.h"
#include "inc/monitor.h"
#include "platform/module/resource.h"

namespace qx::capdb {
namespace {

constexpr SHORT kModelStringLength = 64;

class ModuleResources final : public CapabilitySource {
public:
    // A missing resource gives an empty span. Otherwise the span views the resource's own memory,
    // without a copy.
    std::span<const BYTE> Table(WORD id) const override
    {
        const HMODULE module = Monitor::hInst;
        const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(kCapResourceType));
        if (found == nullptr)
            return {};
        const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
        return bytes ? std::span(bytes, SizeofResource(module, found)) : std::span<const BYTE>{};
    }

    std::u16string String(WORD id) const override
    {
        WCHAR text[kModelStringLength] = {};
        const WORD length = Monitor::MonResourceString(id, text, kModelStringLength);
        return std::u16string(text, length);
    }
};

std::atomic<const CapabilitySource*> activeSource{nullptr};

} // namespace

const CapabilitySource& ActiveCapabilitySource()
{
    const CapabilitySource* source = activeSource.load();
    static const ModuleResources moduleResources;
    return source ? *source : moduleResources;
}

// Only the pointer is kept, so the source must outlive its use; null brings back the module's
// resources.
void UseCapabilitySource(const CapabilitySource* source)
{
    activeSource.store(source);
}

} // namespace qx::capdb
