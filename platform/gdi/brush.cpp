// Brushes and their realization by the driver.
#include "platform/gdi/brush.h"

#include "platform/win/last_error.h"

namespace qx::gdi {

Brush::Brush() : BRUSHOBJ{}, entry_(static_cast<BRUSHOBJ*>(this), this)
{
    // Stays so for realizable brushes; Solid overwrites it.
    iSolidColor = kNotSolidColor;
}

std::unique_ptr<Brush> Brush::Solid(ULONG deviceColour, ULONG rgb)
{
    auto brush = std::make_unique<Brush>();
    brush->iSolidColor = deviceColour;
    brush->rgb_ = rgb;
    return brush;
}

std::unique_ptr<Brush> Brush::Realizable(const RealizeRequest& request)
{
    auto brush = std::make_unique<Brush>();
    brush->request_ = request;
    return brush;
}

void* Brush::Allocate(ULONG size)
{
    // realizing_ is true only while Realization runs the driver's hook, so a request at another
    // time gets null.
    if (!realizing_ || size == 0)
        return nullptr;
    // Rounds up to whole 8-byte units, zeroed: 4 bytes take one, 9 take two. A second request
    // during the same realization replaces the first.
    pending_.assign((size + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
    return pending_.data();
}

// The driver's answer is kept only when it says TRUE and allocated a realization; the
// brush is not realized again while the driver is still at it.
void* Brush::Realization()
{
    // Solid brushes have no hook and return null here.
    if (pvRbrush || realizing_ || !request_.hook)
        return pvRbrush;
    realizing_ = true;
    pending_.clear();
    const BOOL realized =
        request_.hook(this, request_.target, request_.pattern, request_.mask, request_.xlate, request_.hatch);
    realizing_ = false;
    if (realized && !pending_.empty()) {
        // Moving the vector keeps its buffer, so the address the driver got from Allocate stays
        // valid and becomes pvRbrush.
        realization_ = std::move(pending_);
        pvRbrush = realization_.data();
    }
    pending_.clear();
    return pvRbrush;
}

} // namespace qx::gdi

using qx::gdi::Brush;

extern "C" PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj)
{
    return qx::CatchToLastError<PVOID>(nullptr, [&]() -> PVOID {
        Brush* brush = Brush::Find(pbo);
        void* memory = brush ? brush->Allocate(cj) : nullptr;
        if (!memory)
            SetLastError(ERROR_INVALID_PARAMETER);
        return memory;
    });
}

extern "C" PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo)
{
    return qx::CatchToLastError<PVOID>(nullptr, [&]() -> PVOID {
        Brush* brush = Brush::Find(pbo);
        if (!brush) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // A null from here leaves the last error alone; only an unknown brush sets it.
        return brush->Realization();
    });
}

extern "C" ULONG BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo)
{
    Brush* brush = Brush::Find(pbo);
    if (!brush) {
        SetLastError(ERROR_INVALID_PARAMETER);
        // The same value as for a known brush that is not solid; the last error tells them apart.
        return kNotSolidColor;
    }
    return brush->Rgb();
}
