#pragma once
// One enabled device of a driver: its PDEV, the device description it gave, its surface,
// and the brushes and fonts realized for it.
#include "platform/gdi/surface.h"
#include "platform/host/hook_table.h"
#include "platform/host/job_settings.h"
#include "platform/host/object_cache.h"

#include <memory>
#include <optional>

namespace qx::host {

class Pdev {
public:
    // DrvEnablePDEV and DrvCompletePDEV; throws HostError when the driver refuses or
    // describes no usable palette (the PDEV is disabled again).
    Pdev(const HookTable& hooks, const JobSettings& settings, const std::vector<BYTE>& devmode);
    // DrvDisableSurface when the surface is enabled, then DrvDisablePDEV.
    ~Pdev();
    Pdev(const Pdev&) = delete;
    Pdev& operator=(const Pdev&) = delete;

    // DrvEnableSurface; throws HostError when no surface of this device comes back.
    void EnableSurface();

    DHPDEV Handle() const { return dhpdev_; }
    gdi::Surface& Target() const { return *target_; }
    ObjectCache& Cache() { return *cache_; }
    const GDIINFO& GdiInfo() const { return gdiInfo_; }
    const DEVINFO& DevInfo() const { return devInfo_; }

private:
    void Disable();

    const HookTable& hooks_;
    std::vector<BYTE> devmode_;
    GDIINFO gdiInfo_{};
    DEVINFO devInfo_{};
    DHPDEV dhpdev_ = nullptr;
    std::unique_ptr<gdi::EngineDevice> device_;
    gdi::Surface* target_ = nullptr;
    std::optional<ObjectCache> cache_;
};

} // namespace qx::host
