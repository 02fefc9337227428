#pragma once
// Gathering the chunks of one KM packet group in the job's spooler-side record: plain chunks,
// bulk transfers (a header, then raw continuation chunks gathered into one block of the
// announced size) and error notices.
#include "ddi/ddi_job.h"

namespace ddi {

enum class Gathered {
    Pending,     // the group goes on with the next chunk
    Complete,    // the group is ready to be dispatched
    Dropped,     // the group was completed as dropped: free it, dispatch nothing
    ErrorNotice, // a 12-byte error notice: acknowledged only
    Refused,     // no memory, no slot or bytes beyond the announced total
};

struct GatherResult {
    Gathered outcome = Gathered::Pending;
    DWORD typeWord = 0;        // the group's first type word, without the complete bit
    bool completedByBulk = false;
    int32_t status = 0;        // for Refused: -3 memory, -16 a group beyond its bounds
};

// Takes one chunk. The completing chunk of a group that is not a bulk transfer stays in the
// caller's buffer; everything else is copied.
GatherResult GatherChunk(DDISpoolJobState& state, BYTE* chunk, DWORD size);

// Frees the pending chunks; the last one is the caller's unless the group ended with a bulk
// transfer.
void FreeGroup(DDISpoolJobState& state, bool completedByBulk);

// Frees every pending chunk that the record owns and its spare data block, at the end of a
// job.
void FreePendingChunks(DDISpoolJobState& state);

} // namespace ddi
