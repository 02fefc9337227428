#pragma once
// Marking into the render planes: which plane or planes a primitive or image goes to, the
// white knockout that hides black drawn earlier under a colour object, and the plane's
// resolution and colours.
#include "ddi/ddi_page.h"
#include "ddi/draw/classify.h"
#include "ddi/draw/objects.h"

namespace ddi::draw {

inline constexpr WORD kNoPlane = 0xFFFF;

struct Primitive {
    WORD style;
    WORD count;
    KVPOINT* points;
    DDIPen* pen;
    DDIBrush* brush;
    DRAWMODE* drawMode;
    const KVRECT* clip;
    const _tagKVPENSTYLE* penStyle;
    const WORD* counts; // polygon sets
};

// One render plane as marking sees it.
struct PlaneTarget {
    RenderPlane* plane;
    int32_t mode; // 1 or 3 black, 2, 3 or 4 colour
    WORD xRes;
    WORD yRes;
};

PlaneTarget BlackTarget(DDIPage& page, const DeviceContext* dc);
// The colour plane at its x resolution on both axes, as primitives are marked; images take
// its own y resolution.
PlaneTarget ColourTarget(DDIPage& page, const DeviceContext* dc, bool ownY = false);

WORD DDIMarkOutput(DDIPage& page, DeviceContext* dc, const Primitive& p);
WORD DDIMarkPlane(DeviceContext* dc, const Primitive& p, const PlaneTarget& target, DDIPage& page, bool whiteBrush,
                  bool whitePen);
// The source y is bottom-up.
WORD DDIMarkImage(DDIPage& page, DeviceContext* dc, ImageCall image);

// Whether near-black substitution is on for the job.
bool NearBlackSubstitution(const DeviceContext* dc);
bool IndexedColours(const DeviceContext* dc);

} // namespace ddi::draw
