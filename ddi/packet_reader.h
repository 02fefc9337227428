#pragma once
// The reader over a dispatched packet group: the handlers step through the group's packets,
// chunk by chunk (a packet never spans two chunks).
#include <span>

#include "ddi/ddi_job.h"

// 0 after stepping over `bytes` of the current chunk (moving on to the next chunk when this
// one is used up); -16 when the chunk holds fewer.
int32_t KMReadPacket(DeviceContext* dc, DWORD bytes);

namespace ddi {

// The bytes left in the reader's current chunk.
std::span<const BYTE> PacketBytesLeft(const DeviceContext* dc);

// Puts the reader at the first chunk of the pending group.
void RewindPacketReader(DDISpoolJobState& state);

} // namespace ddi
