#pragma once
// The sub-packet senders: engine objects turned into the chunks that follow a drawing
// packet. Each returns 0, -2 after a failed write, or -3 / -16 after sending KM_ERROR with
// that value; `remaining` is the number of chunks of the group still to come after its own.
#include "kmd/km_pdev.h"
#include "platform/gdi/driver_interface.h"

inline constexpr int32_t kKMPathCancelled = 1;

int32_t KMSendClip(KMPDEV* pdev, CLIPOBJ* clip, DWORD remaining);

// The count limit the module enumerates a clip region's rectangles with.
inline constexpr ULONG kKMClipEnumLimit = 0x0FFFFFFF;

// 1 when the path holds Bézier curves: the group is then cancelled, and the engine is to
// call again with the path flattened.
int32_t KMSendPath(KMPDEV* pdev, PATHOBJ* path, CLIPOBJ* clip, SURFOBJ* target, LINEATTRS* lineAttrs,
                   DWORD remaining);

int32_t KMSendLineAttrs(KMPDEV* pdev, const LINEATTRS* lineAttrs, DWORD remaining);

int32_t KMSendSurface(KMPDEV* pdev, SURFOBJ* surface, XLATEOBJ* xlate, DWORD remaining);

// Whether the engine should break the path into simpler calls first: its clipped lines do
// not join end to start.
bool KMPathNeedsSplit(PATHOBJ* path, CLIPOBJ* clip, SURFOBJ* target, LINEATTRS* lineAttrs);

// A failure found by a sender: KM_ERROR with the value, which is returned.
int32_t KMReportError(KMPDEV* pdev, int32_t value);
