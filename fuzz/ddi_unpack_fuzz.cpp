// Drawing groups from outside, unpacked and drawn the way the back end does: the first byte
// picks the group type, then each chunk is a 16-bit length and its bytes. Damaged groups must
// be refused, never read past their chunks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ddi/draw/test_job.h"
#include "fuzz/fuzz_machine_root.h"
#include "ddi/draw/unpackers.h"
#include "inc/km_packets.h"

namespace {

constexpr DWORD kTypes[] = {KM_BITBLT,  KM_STROKEANDFILLPATH, KM_STROKEPATH, KM_FILLPATH, KM_REALIZEBRUSH,
                            KM_STRETCHBLT, KM_PAINT,          KM_LINETO,     KM_COPYBITS, KM_TEXTOUT};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qx::fuzz::UseOwnMachineRoot("qx-ddi-unpack-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<std::vector<BYTE>> chunks;
    for (size_t at = 1; at + 2 <= size && chunks.size() < 16;) {
        const size_t length = std::min<size_t>(data[at] | (data[at + 1] << 8), size - at - 2);
        chunks.emplace_back(data + at + 2, data + at + 2 + length);
        at += 2 + length;
    }
    ddi::draw::testing::TestJob test;
    // A realized brush first, so that packets naming brush 0 reach their mapping.
    for (const DWORD type : {KM_REALIZEBRUSH, kTypes[data[0] % std::size(kTypes)]}) {
        test.Group(chunks);
        test.dc.dwFlags = type == KM_FILLPATH || type == KM_STROKEANDFILLPATH ? kDCPathFill : 0;
        ddi::draw::KMUnpack(&test.dc, type);
        test.dc.lLastError = 0;
    }
    return 0;
}
