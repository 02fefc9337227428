// Render primitive lists from outside: a record stream fed to the list store in blocks of
// any size (some records packed and swapped out under a small ceiling), and a spooled page
// whose trailer, index blocks and records come from the input, replayed through the swap
// file. Every object and band is then locked and played. Damaged bytes must give errors,
// never a crash or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_machine_root.h"
#include "common/c32/csfile.h"
#include "render/memory/rb_services.h"
#include "render/rpl_playback.h"
#include "render/test/rb_test_support.h"

using namespace qx::render;
using namespace qx::render::test;

namespace {

constexpr WORD kBands = 4;

void Exercise(RenderPrimitiveList& list)
{
    for (DWORD id = 1; id < 64; ++id)
        if (RLLockObject(&list, id) != nullptr)
            RLUnlockObject(&list, id);
    PlayAll(list);
    RLMakeRoom(&list, 200000);
    PlayAll(list);
}

// The input as blocks: a length byte, then that many bytes.
void Stream(const uint8_t* data, size_t size, bool small)
{
    RenderJob job(small ? 150000 : 1000000);
    PAGESTUFFtag page = qx::render::test::Page(kBands, 100, 100, 400);
    RenderPrimitiveList list{};
    if (RLOpenPage(&list, &page, 0, nullptr, &job.dc) != 0)
        std::abort();
    const DWORD free = small ? 1000 : 0x40000;
    while (size > 0) {
        const size_t n = std::min<size_t>(1 + data[0] * 4u, size - 1);
        RLWriteBlock(&list, data + 1, static_cast<WORD>(n), free);
        data += 1 + n;
        size -= std::min(size, 1 + n);
    }
    Exercise(list);
    RLClosePage(&list, &job.dc);
    if (job.dc.pMemB->GetAmountAllocated() != 0)
        std::abort();
}

// The input as a spool file; its last bytes are the trailer and band table.
void Spooled(const uint8_t* data, size_t size)
{
    const DWORD trailerSize = RPLTrailerSize(kBands);
    if (size < trailerSize)
        return;
    RenderJob job;
    CSFile& file = *job.dc.pSwapFile;
    if (file.WriteTheFile(data, static_cast<DWORD>(size - trailerSize)) != size - trailerSize)
        std::abort();
    PAGESTUFFtag page = qx::render::test::Page(kBands, 100, 100, 400);
    RenderPrimitiveList list{};
    if (RLOpenPage(&list, &page, 0, nullptr, &job.dc) != 0)
        std::abort();
    RLSpoolBlock(&list, data + size - trailerSize, static_cast<WORD>(trailerSize), 0, 0);
    Exercise(list);
    RLClosePage(&list, &job.dc);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qx::fuzz::UseOwnMachineRoot("qx-rpl-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] % 3) {
    case 0:
        Stream(data + 1, size - 1, false);
        break;
    case 1:
        Stream(data + 1, size - 1, true);
        break;
    default:
        Spooled(data + 1, size - 1);
        break;
    }
    return 0;
}
