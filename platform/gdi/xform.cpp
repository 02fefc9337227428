// Transform objects.
#include "platform/gdi/xform.h"

#include "platform/win/last_error.h"

#include <cmath>
#include <cstring>

namespace qx::gdi {

// Classifies a transform and maps points through it, forwards or back. The C calls find the Xform
// registered for the driver's XFORMOBJ, report an invalid parameter when there is none, and leave
// the arithmetic to its methods. The matrix is const, so calls share no state that changes.
ULONG Xform::Complexity() const
{
    const XFORML& m = matrix;
    if (m.eM12 != 0 || m.eM21 != 0)
        return GX_GENERAL;
    if (m.eM11 != 1 || m.eM22 != 1)
        return GX_SCALE;
    return (m.eDx != 0 || m.eDy != 0) ? GX_OFFSET : GX_IDENTITY;
}

bool Xform::Apply(bool inverse, const POINTL& in, POINTL& out) const
{
    const double m11 = matrix.eM11, m12 = matrix.eM12, m21 = matrix.eM21, m22 = matrix.eM22;
    // Copied before out is written, since callers pass the same point as in and out.
    double x = in.x, y = in.y;
    if (inverse) {
        const double determinant = m11 * m22 - m12 * m21;
        if (determinant == 0)
            return false;
        // The offset was added last, so it comes off first. With scale 2 and offset 10, 5 maps to
        // 20; back, 20 - 10 = 10, and 10 * 2 / 4 = 5.
        x -= matrix.eDx;
        y -= matrix.eDy;
        out = {static_cast<LONG>(std::lround((x * m22 - y * m21) / determinant)),
               static_cast<LONG>(std::lround((y * m11 - x * m12) / determinant))};
        return true;
    }
    out = {static_cast<LONG>(std::lround(x * m11 + y * m21 + matrix.eDx)),
           static_cast<LONG>(std::lround(x * m12 + y * m22 + matrix.eDy))};
    return true;
}

} // namespace qx::gdi

using qx::gdi::Xform;

extern "C" ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform)
{
    const Xform* xform = Xform::Find(pxo);
    if (!xform) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return static_cast<ULONG>(DDI_ERROR);
    }
    // The matrix is optional: a null pointer asks for the complexity alone.
    if (pxform)
        *pxform = xform->matrix;
    return xform->Complexity();
}

extern "C" BOOL XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut)
{
    const Xform* xform = Xform::Find(pxo);
    if (!xform || (iMode != XF_LTOL && iMode != XF_INV_LTOL) || (cPoints > 0 && (!pvIn || !pvOut))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Point by point, so the input and output may be the same array.
    const auto* in = static_cast<const BYTE*>(pvIn);
    auto* out = static_cast<BYTE*>(pvOut);
    for (ULONG i = 0; i < cPoints; ++i) {
        POINTL point;
        std::memcpy(&point, in + i * sizeof(POINTL), sizeof point);
        // The determinant is the same for every point, so a singular matrix fails at the first
        // one, before any output is written.
        if (!xform->Apply(iMode == XF_INV_LTOL, point, point))
            return FALSE;
        std::memcpy(out + i * sizeof(POINTL), &point, sizeof point);
    }
    return TRUE;
}
