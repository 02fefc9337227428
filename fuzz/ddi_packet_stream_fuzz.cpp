// The KM packet stream of a job as the back end receives it: chunks of any size and content
// (each taken from the input after a 2-byte length), gathered into groups and dispatched.
// Damaged streams must fail their writes, never crash or read outside a chunk.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ddi/ddi_job.h"
#include "fuzz/fuzz_machine_root.h"
#include "ddi/packet_gather.h"
#include "ddi/winnt/spooler_entry.h"
#include "inc/km_packets.h"

namespace {

// The start of a document binds a printer; the stream here runs on a job that is built.
bool StartsDocument(const DDISpoolJobState& state, const std::vector<BYTE>& chunk)
{
    DWORD type = 0;
    if (state.continuationsLeft != 0 || chunk.size() < sizeof type)
        return false;
    std::memcpy(&type, chunk.data(), sizeof type);
    return (type & ~kKMGroupComplete) == KM_STARTDOC;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qx::fuzz::UseOwnMachineRoot("qx-ddi-stream-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HANDLE job = ddi::KVDrvSplStartDoc(nullptr, 1, 1);
    auto* dc = static_cast<DeviceContext*>(job);
    dc->wSize = kDeviceContextSize;
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t length = std::min<size_t>(data[at] | (size_t{data[at + 1]} << 8), size - at - 2);
        std::vector<BYTE> chunk(data + at + 2, data + at + 2 + length);
        at += 2 + length;
        if (StartsDocument(*JobStateOf(dc), chunk))
            continue;
        DWORD written = 0;
        ddi::DrvSplWritePrinter(job, chunk.data(), static_cast<DWORD>(chunk.size()), &written);
        if (written > chunk.size())
            __builtin_trap();
    }
    ddi::FreePendingChunks(*JobStateOf(dc));
    dc->wSize = 0;
    ddi::DrvSplClose(job);
    return 0;
}
