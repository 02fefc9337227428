#pragma once
// The engine's transform object.
#include "platform/gdi/font_obj.h"
#include "platform/gdi/object_registry.h"

namespace qx::gdi {

class Xform : public XFORMOBJ {
public:
    explicit Xform(const XFORML& matrix) : XFORMOBJ{}, matrix(matrix), entry_(static_cast<XFORMOBJ*>(this), this) {}
    static Xform* Find(XFORMOBJ* object) { return ObjectRegistry<Xform>::Find(object); }

    ULONG Complexity() const;
    // False for the inverse of a singular matrix.
    bool Apply(bool inverse, const POINTL& in, POINTL& out) const;

    const XFORML matrix;

private:
    RegistryEntry<Xform> entry_;
};

inline constexpr XFORML kIdentityXform{1, 0, 0, 1, 0, 0};

} // namespace qx::gdi
