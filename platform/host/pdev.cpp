// Enabling and disabling a driver's device and surface.
#include "platform/host/pdev.h"

#include "platform/gdi/palette.h"
#include "platform/host/host_error.h"
#include "platform/win/last_error.h"

#include <string>

namespace qx::host {
namespace {

// Reads the thread's last error, so call it before anything else can change that value.
std::string WithError(const char* what)
{
    return std::string(what) + " (error " + std::to_string(GetLastError()) + ")";
}

} // namespace

// The destructor does not run when this constructor throws, so a failure after DrvEnablePDEV has
// succeeded must disable the device by hand, as the palette check does.
Pdev::Pdev(const HookTable& hooks, const JobSettings& settings, const std::vector<BYTE>& devmode)
    : hooks_(hooks), devmode_(devmode)
{
    // The hook takes writable strings, so it gets local copies instead of the caller's settings.
    std::u16string logicalAddress = settings.deviceName;
    std::u16string deviceName = settings.deviceName;
    HSURF patterns[HS_DDI_MAX] = {};
    const auto enable = hooks_.Get<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
    auto* record = devmode_.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode_.data());
    device_ = std::make_unique<gdi::EngineDevice>(nullptr);
    dhpdev_ = enable(record, logicalAddress.data(), HS_DDI_MAX, patterns, sizeof(gdiInfo_), &gdiInfo_,
                     sizeof(devInfo_), &devInfo_, device_->Handle(), deviceName.data(), settings.printer);
    if (!dhpdev_)
        throw HostError(WithError("DrvEnablePDEV failed"));
    const gdi::Palette* palette = gdi::Palette::Find(devInfo_.hpalDefault);
    if (!palette || (palette->desc.mode != PAL_BGR && palette->desc.mode != PAL_RGB)) {
        Disable();
        throw HostError("driver gave no RGB device palette");
    }
    // The engine device was handed to the driver before this handle existed; it is filled in
    // before DrvCompletePDEV and DrvEnableSurface run.
    device_->dhpdev = dhpdev_;
    cache_.emplace(palette->desc, SIZE{static_cast<LONG>(gdiInfo_.ulLogPixelsX),
                                       static_cast<LONG>(gdiInfo_.ulLogPixelsY)});
    hooks_.Get<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(dhpdev_, device_->Handle());
}

void Pdev::EnableSurface()
{
    const HSURF handle = hooks_.Get<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(dhpdev_);
    gdi::Surface* surface = gdi::Surface::Find(handle);
    if (!handle)
        throw HostError(WithError("DrvEnableSurface failed"));
    // Drawing needs a surface that belongs to this device and has scan lines in memory. target_ is
    // still null here, so the destructor would not disable the rejected surface; it is done before
    // throwing.
    if (!surface || surface->dhpdev != dhpdev_ || !surface->pvScan0) {
        hooks_.Get<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(dhpdev_);
        throw HostError("DrvEnableSurface gave no bitmap surface of its device");
    }
    target_ = surface;
    // Brushes take the target and hook when they are made, so both are set before any drawing is
    // played.
    cache_->SetTarget(target_, hooks_.Get<gdi::RealizeBrushHook>(INDEX_DrvRealizeBrush));
}

void Pdev::Disable()
{
    hooks_.Get<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(dhpdev_);
}

// Undoes the setup in reverse. The cache goes first because its brushes point at the surface;
// target_ is null if EnableSurface did not succeed, and then only the device is disabled.
Pdev::~Pdev()
{
    cache_.reset();
    if (target_)
        hooks_.Get<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(dhpdev_);
    Disable();
}

} // namespace qx::host
