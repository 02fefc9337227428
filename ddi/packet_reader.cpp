/*
 * Steps a cursor, readIndex and readPos in the job state, through the chunks of a gathered group.
 * RewindPacketReader must set it before KMReadPacket advances it, and PacketBytesLeft gives what
 * remains of the current chunk. The cursor points into the chunks themselves, so it is good only
 * until the group is freed.
 */
#include "ddi/packet_reader.h"

namespace ddi {
namespace {

size_t Left(const DDISpoolJobState& state)
{
    if (state.readIndex >= state.chunkCount || state.readPos == nullptr)
        return 0;
    const BYTE* start = state.chunks[state.readIndex];
    return state.chunkSizes[state.readIndex] - static_cast<size_t>(state.readPos - start);
}

} // namespace

std::span<const BYTE> PacketBytesLeft(const DeviceContext* dc)
{
    const DDISpoolJobState* state = JobStateOf(dc);
    if (state == nullptr)
        return {};
    return {state->readPos, Left(*state)};
}

void RewindPacketReader(DDISpoolJobState& state)
{
    state.readIndex = 0;
    state.readPos = state.chunkCount != 0 ? state.chunks[0] : nullptr;
}

} // namespace ddi

int32_t KMReadPacket(DeviceContext* dc, DWORD bytes)
{
    DDISpoolJobState* state = JobStateOf(dc);
    if (state == nullptr)
        return kDDIFault;
    if (state->readIndex >= state->chunkCount || state->readPos == nullptr)
        return ddi::kReadOverrun; // nothing is read once the group has ended
    const size_t left = ddi::Left(*state);
    if (bytes > left)
        return ddi::kReadOverrun;
    state->readPos += bytes;
    if (bytes < left)
        return ddi::kReadInGroup;
    // At the group's end readIndex equals chunkCount, so a further step, even of 0 bytes, is an
    // overrun.
    if (++state->readIndex == state->chunkCount)
        return ddi::kReadGroupEnd;
    state->readPos = state->chunks[state->readIndex];
    return ddi::kReadInGroup;
}
