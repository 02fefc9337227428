// Bitmaps and the engine's surface services.
#include "platform/gdi/surface.h"

#include "platform/win/last_error.h"

#include <atomic>
#include <limits>

namespace qx::gdi {
namespace {

// Creates bitmap surfaces over their own or the caller's memory and passes them through the C
// interface as handles. Surface::Create checks the shape before the constructor derives sizes and
// addresses from it. EngCreateBitmap then gives up its unique_ptr, so the surface lives until
// EngDeleteSurface. The other calls look the surface up first and set ERROR_INVALID_HANDLE when
// there is none.
std::atomic<ULONG> nextUniq{1};

} // namespace

ULONG BitsPerPixel(ULONG format)
{
    switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
    }
}

size_t RowBytes(ULONG format, LONG width)
{
    // Rows are rounded up to whole bytes: 18 pixels at 1 bit take (18 + 7) / 8 = 3. The width must
    // not be negative, as the cast would make it huge.
    return (static_cast<size_t>(width) * BitsPerPixel(format) + 7) / 8;
}

std::unique_ptr<Surface> Surface::Create(const SurfaceShape& shape, void* callerBits)
{
    const LONG width = shape.size.cx;
    const LONG height = shape.size.cy;
    if (width <= 0 || height <= 0 || BitsPerPixel(shape.format) == 0 || shape.stride <= 0)
        return nullptr;
    if (static_cast<size_t>(shape.stride) < RowBytes(shape.format, width))
        return nullptr;
    // The product is formed in 64 bits so that it cannot wrap before the comparison; the limit
    // then keeps cjBits and the scan-line offset in range.
    const uint64_t total = static_cast<uint64_t>(shape.stride) * static_cast<uint64_t>(height);
    if (total > std::numeric_limits<LONG>::max())
        return nullptr;
    std::vector<BYTE> own;
    // resize fills the bitmap with zeros. Memory from the caller is neither cleared nor owned, and
    // must outlive the surface.
    if (!callerBits)
        own.resize(total);
    BYTE* bits = callerBits ? static_cast<BYTE*>(callerBits) : own.data();
    // Moving the vector keeps its buffer in place, so bits stays valid.
    return std::unique_ptr<Surface>(new Surface(shape, bits, std::move(own)));
}

Surface::Surface(const SurfaceShape& shape, BYTE* bits, std::vector<BYTE> own)
    : SURFOBJ{}, own_(std::move(own)), entry_(static_cast<SURFOBJ*>(this), this)
{
    sizlBitmap = shape.size;
    cjBits = static_cast<ULONG>(shape.stride) * static_cast<ULONG>(shape.size.cy);
    pvBits = bits;
    lDelta = shape.topDown ? shape.stride : -shape.stride;
    // A bottom-up bitmap has its top row last in memory. With a stride of 4 and 18 rows it starts
    // at byte 68, and lDelta of -4 leads back to byte 0.
    pvScan0 = shape.topDown ? bits : bits + static_cast<size_t>(shape.size.cy - 1) * shape.stride;
    iUniq = nextUniq++;
    iBitmapFormat = shape.format;
    iType = STYPE_BITMAP;
    fjBitmap = shape.topDown ? BMF_TOPDOWN : 0;
    hsurf = Handle();
}

} // namespace qx::gdi

using qx::gdi::EngineDevice;
using qx::gdi::Surface;

extern "C" HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits)
{
    return qx::CatchToLastError<HBITMAP>(nullptr, [&]() -> HBITMAP {
        const qx::gdi::SurfaceShape shape{sizl, lWidth, iFormat, (fl & BMF_TOPDOWN) != 0};
        auto surface = Surface::Create(shape, pvBits);
        if (!surface) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return reinterpret_cast<HBITMAP>(surface.release()->Handle());
    });
}

extern "C" BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks)
{
    Surface* surface = Surface::Find(hsurf);
    EngineDevice* device = EngineDevice::Find(hdev);
    if (!surface || !device) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Both lookups come before the first write, so a failed call leaves the surface unchanged.
    surface->hdev = hdev;
    surface->dhpdev = device->dhpdev;
    surface->hooks = flHooks;
    return TRUE;
}

extern "C" BOOL EngMarkBandingSurface(HSURF hsurf)
{
    Surface* surface = Surface::Find(hsurf);
    if (!surface) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    surface->banding = true;
    return TRUE;
}

extern "C" BOOL EngDeleteSurface(HSURF hsurf)
{
    Surface* surface = Surface::Find(hsurf);
    if (!surface) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // This frees the surface's own bits but not the caller's, and pointers from EngLockSurface end
    // with it.
    delete surface;
    return TRUE;
}

extern "C" SURFOBJ* EngLockSurface(HSURF hsurf)
{
    Surface* surface = Surface::Find(hsurf);
    if (!surface)
        SetLastError(ERROR_INVALID_HANDLE);
    return surface;
}

extern "C" void EngUnlockSurface(SURFOBJ* pso)
{
    // Locking takes no count, so there is nothing to release and only the pointer is checked.
    if (!Surface::Find(pso))
        SetLastError(ERROR_INVALID_HANDLE);
}
