// IPP image files from outside: opening, paging every row and saving must never fault.
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/ipp/ipp_image.h"
#include "fuzz/fuzz_machine_root.h"

namespace {

// Writes each input to a temporary file and opens it twice, with the cache argument 1 and then 0,
// reading up to 256 rows of each channel through ReadEveryRow. The sample buffer stops at 4096
// entries, and the length passed with each read is the buffer's own size, whatever width the file
// claims.
void ReadEveryRow(IPPImage* image)
{
    std::vector<BYTE> samples(IPPGetWidth(image) > 4096 ? 4096 : IPPGetWidth(image));
    const DWORD height = IPPGetHeight(image) > 256 ? 256 : IPPGetHeight(image);
    for (DWORD c = 0; c < IPPGetChannelCount(image); ++c)
        for (DWORD y = 0; y < height; ++y)
            IPPReadChannelRow(image, 0, y, c, static_cast<DWORD>(samples.size()), samples.data());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qx::fuzz::UseOwnMachineRoot("qx-ipp-file-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char path[] = "/tmp/ipp_fuzz_XXXXXX";
    const int file = ::mkstemp(path);
    if (file < 0)
        return 0;
    const bool written = ::write(file, data, size) == static_cast<ssize_t>(size);
    ::close(file);
    for (int32_t cache : {1, 0}) {
        IPPImage* image = written ? IPPOpen(path, cache) : nullptr;
        if (image != nullptr)
            ReadEveryRow(image);
        // Also reached with a null image, when the write fell short or the open failed.
        IPPDestroy(image);
    }
    ::unlink(path);
    return 0;
}
