// Advanced graphics mode: a world transform between logical and page space, and the mapping of
// points between logical and device coordinates through it.
#include <cmath>

#include "platform/window/world.h"

namespace qx::window {
namespace {

constexpr XFORM kIdentity{1, 0, 0, 1, 0, 0};

// The comparison is exact, so a matrix that is off the identity by a rounding error still keeps
// the context in advanced mode.
bool IsIdentity(const XFORM& x)
{
    return x.eM11 == 1 && x.eM12 == 0 && x.eM21 == 0 && x.eM22 == 1 && x.eDx == 0 && x.eDy == 0;
}

// A transform the system accepts: finite and invertible.
bool Usable(const XFORM& x)
{
    for (FLOAT v : {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy})
        if (!std::isfinite(v))
            return false;
    // The products are taken in double because a float product can underflow: with eM11 and eM22
    // both 1e-30 it would become 0 and make an invertible scale look singular.
    const double det = static_cast<double>(x.eM11) * x.eM22 - static_cast<double>(x.eM12) * x.eM21;
    return det != 0 && std::isfinite(det);
}

double Determinant(const XFORM& x)
{
    return static_cast<double>(x.eM11) * x.eM22 - static_cast<double>(x.eM12) * x.eM21;
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
LONG Round(double value)
{
    return static_cast<LONG>(std::lround(value));
}

} // namespace

// Points are row vectors, so the product applies a first and b second. With a doubling and b
// moving by 10, x = 3 becomes 16; with the operands swapped eDx is 20 and the result is 26.
XFORM XformMultiply(const XFORM& a, const XFORM& b)
{
    return {a.eM11 * b.eM11 + a.eM12 * b.eM21, a.eM11 * b.eM12 + a.eM12 * b.eM22,
            a.eM21 * b.eM11 + a.eM22 * b.eM21, a.eM21 * b.eM12 + a.eM22 * b.eM22,
            a.eDx * b.eM11 + a.eDy * b.eM21 + b.eDx, a.eDx * b.eM12 + a.eDy * b.eM22 + b.eDy};
}

// Applies the world matrix, then the window, viewport and DC origins, and leaves rounding to the
// caller. With eM11 = 2, eM21 = 0, eDx = 1 and origins of 3, 10 and 100, x = 5 gives page 11 and
// canvas 118.
PointF LogicalToCanvas(const Dc& dc, double x, double y)
{
    const XFORM& w = dc.state.world;
    const double pageX = x * w.eM11 + y * w.eM21 + w.eDx;
    const double pageY = x * w.eM12 + y * w.eM22 + w.eDy;
    return {pageX - dc.state.windowOrigin.x + dc.state.viewportOrigin.x + dc.origin.x,
            pageY - dc.state.windowOrigin.y + dc.state.viewportOrigin.y + dc.origin.y};
}

} // namespace qx::window

using namespace qx::window;

extern "C" {

int SetGraphicsMode(HDC handle, int mode)
{
    Dc* dc = DcOf(handle);
    if (dc == nullptr || (mode != GM_COMPATIBLE && mode != GM_ADVANCED))
        return 0;
    // Leaving the advanced mode needs the identity transform, as on the system.
    if (mode == GM_COMPATIBLE && !IsIdentity(dc->state.world))
        return 0;
    const int previous = dc->state.graphicsMode;
    dc->state.graphicsMode = mode;
    return previous;
}

int GetGraphicsMode(HDC handle)
{
    const Dc* dc = DcOf(handle);
    return dc != nullptr ? dc->state.graphicsMode : 0;
}

BOOL SetWorldTransform(HDC handle, const XFORM* xform)
{
    Dc* dc = DcOf(handle);
    if (dc == nullptr || xform == nullptr || dc->state.graphicsMode != GM_ADVANCED || !Usable(*xform))
        return FALSE;
    dc->state.world = *xform;
    return TRUE;
}

// MWT_IDENTITY does not read xform, so null is accepted there. On failure the current world stays
// as it was.
BOOL ModifyWorldTransform(HDC handle, const XFORM* xform, DWORD mode)
{
    Dc* dc = DcOf(handle);
    if (dc == nullptr || dc->state.graphicsMode != GM_ADVANCED)
        return FALSE;
    XFORM result = kIdentity;
    switch (mode) {
    case MWT_IDENTITY:
        break;
    case MWT_LEFTMULTIPLY:
    case MWT_RIGHTMULTIPLY:
        if (xform == nullptr)
            return FALSE;
        // Left multiplication applies the new transform before the current one, right
        // multiplication after it.
        result = mode == MWT_LEFTMULTIPLY ? XformMultiply(*xform, dc->state.world)
                                          : XformMultiply(dc->state.world, *xform);
        break;
    default:
        return FALSE;
    }
    // The product needs its own test: two scales of 1e-30 are each usable, but their float product
    // is 0.
    if (!Usable(result))
        return FALSE;
    dc->state.world = result;
    return TRUE;
}

BOOL GetWorldTransform(HDC handle, XFORM* xform)
{
    const Dc* dc = DcOf(handle);
    if (dc == nullptr || xform == nullptr)
        return FALSE;
    *xform = dc->state.world;
    return TRUE;
}

BOOL LPtoDP(HDC handle, POINT* points, int count)
{
    const Dc* dc = DcOf(handle);
    if (dc == nullptr || points == nullptr || count < 0)
        return FALSE;
    for (int i = 0; i < count; ++i) {
        const PointF p = LogicalToCanvas(*dc, points[i].x, points[i].y);
        // LogicalToCanvas adds the DC origin, while device points are relative to it, so it comes
        // off again before rounding.
        points[i] = {Round(p.x - dc->origin.x), Round(p.y - dc->origin.y)};
    }
    return TRUE;
}

BOOL DPtoLP(HDC handle, POINT* points, int count)
{
    const Dc* dc = DcOf(handle);
    if (dc == nullptr || points == nullptr || count < 0)
        return FALSE;
    const XFORM& w = dc->state.world;
    const double det = Determinant(w);
    for (int i = 0; i < count; ++i) {
        // Undoes the origins and the translation first; both page values must exist before the
        // point is overwritten in place.
        const double pageX = points[i].x - dc->state.viewportOrigin.x + dc->state.windowOrigin.x - w.eDx;
        const double pageY = points[i].y - dc->state.viewportOrigin.y + dc->state.windowOrigin.y - w.eDy;
        // Multiplies by the inverse matrix. With eM11 = 2, eM22 = 4 and no shear, det is 8 and
        // page (10, 12) gives (5, 3).
        points[i] = {Round((pageX * w.eM22 - pageY * w.eM21) / det), Round((pageY * w.eM11 - pageX * w.eM12) / det)};
    }
    return TRUE;
}

// Font mapping ignores the aspect-ratio flag here: faces are scaled to any aspect.
DWORD SetMapperFlags(HDC handle, DWORD)
{
    return DcOf(handle) != nullptr ? 0 : GDI_ERROR;
}

} // extern "C"
