#pragma once
// The reader over a dispatched packet group: the handlers step through the group's packets,
// chunk by chunk (a packet never spans two chunks).
#include <span>

#include "ddi/ddi_job.h"

namespace ddi {

// What a step over a packet of the group gives.
inline constexpr int32_t kReadInGroup = 0;
inline constexpr int32_t kReadGroupEnd = 2;  // the group's last chunk is used up: not a failure
inline constexpr int32_t kReadOverrun = -3;  // the packet runs past its chunk, or past the group

} // namespace ddi

// Steps over `bytes` of the current chunk, moving on to the next chunk when this one is used
// up: kReadInGroup, kReadGroupEnd once the last chunk is used up (the reader stays there), or
// kReadOverrun, the reader left where it was. -16 without a job state.
int32_t KMReadPacket(DeviceContext* dc, DWORD bytes);

namespace ddi {

// The bytes left in the reader's current chunk.
std::span<const BYTE> PacketBytesLeft(const DeviceContext* dc);

// Puts the reader at the first chunk of the pending group.
void RewindPacketReader(DDISpoolJobState& state);

} // namespace ddi
