#pragma once
// A printer graphics driver module loaded the way the engine loads it: by absolute path,
// enabled once, its hook table kept until it is unloaded. Jobs must end before it does.
#include "platform/host/hook_table.h"

#include <filesystem>

namespace qx::host {

class Driver {
public:
    // Throws HostError when the module cannot be loaded or enabled, or refuses the
    // engine's version, or lacks the hooks every printer driver has.
    explicit Driver(const std::filesystem::path& module);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    const HookTable& Hooks() const { return hooks_; }
    ULONG Version() const { return version_; }
    HMODULE Module() const { return module_; }

private:
    void Enable();

    HMODULE module_ = nullptr;
    ULONG version_ = 0;
    HookTable hooks_;
};

} // namespace qx::host
