#pragma once
// The process-wide cache of capability objects: 100 slots under the mutex "QELTAvpcap".
// Objects in the cache belong to it until VPCapCacheFree.
#include "inc/vp_cap.h"

namespace qx::capdb {

void VPCapCacheInit();
void VPCapCacheFree();
// False when the mutex cannot be had.
bool VPCapCacheLock();
void VPCapCacheUnlock();
// The first cached object made for the printer's name and port; null when none.
VPCapabilities* VPCapCacheFind(CSPerPrinter& printer);
// A new object in the first free slot; null when no slot is free or the object cannot be made.
VPCapabilities* VPCapCacheCreate(CSPerPrinter& printer);

} // namespace qx::capdb
