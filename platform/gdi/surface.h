#pragma once
// The engine's surface: a bitmap with its rows, and what a device has said about it.
#include "platform/gdi/object_registry.h"
#include "platform/gdi/surface_obj.h"

#include <memory>
#include <optional>
#include <vector>

namespace qx::gdi {

// Bits per pixel of a bitmap format, 0 for formats the engine does not draw.
ULONG BitsPerPixel(ULONG format);
// Bytes of one row of `width` pixels, without padding.
size_t RowBytes(ULONG format, LONG width);

struct SurfaceShape {
    SIZEL size;
    LONG stride;
    ULONG format;
    bool topDown;
};

class Surface : public SURFOBJ {
public:
    // Rows in the caller's memory (left the caller's), or in the surface's own, zeroed.
    // Null when the shape cannot be: no size, an unknown format, a stride too narrow.
    static std::unique_ptr<Surface> Create(const SurfaceShape& shape, void* callerBits);

    static Surface* Find(SURFOBJ* object) { return ObjectRegistry<Surface>::Find(object); }
    static Surface* Find(HSURF handle) { return ObjectRegistry<Surface>::Find(handle); }

    HSURF Handle() { return reinterpret_cast<HSURF>(static_cast<SURFOBJ*>(this)); }
    BYTE* Row(LONG y) { return static_cast<BYTE*>(pvScan0) + static_cast<ptrdiff_t>(y) * lDelta; }
    RECTL Bounds() const { return {0, 0, sizlBitmap.cx, sizlBitmap.cy}; }

    FLONG hooks = 0;
    bool banding = false;

private:
    Surface(const SurfaceShape& shape, BYTE* bits, std::vector<BYTE> own);

    std::vector<BYTE> own_;
    RegistryEntry<Surface> entry_;
};

// The engine's side of a device: the PDEV the driver made for it.
class EngineDevice {
public:
    explicit EngineDevice(DHPDEV pdev) : dhpdev(pdev), entry_(this, this) {}
    static EngineDevice* Find(HDEV handle) { return ObjectRegistry<EngineDevice>::Find(handle); }
    HDEV Handle() { return reinterpret_cast<HDEV>(this); }

    DHPDEV dhpdev;

private:
    RegistryEntry<EngineDevice> entry_;
};

} // namespace qx::gdi
