// A preview picture's temporary BMP file read back after anyone could have changed it. The
// first two bytes give the picture's size (1 to 16 each way), the rest is the file. Whatever
// is accepted must be a whole picture of exactly that size; anything else leaves no pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ddi/preview/preview_image.h"
#include "fuzz/fuzz_machine_root.h"
#include "platform/win/code_page.h"

namespace {

std::string g_path;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qx::fuzz::UseOwnMachineRoot("qx-preview-bmp-fuzz");
    g_path = std::string(std::getenv("QX_ROOT")) + "/picture.bmp";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    {
        std::ofstream out(g_path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
    }
    qx::preview::PreviewGeometry geometry;
    geometry.imageWidth = static_cast<WORD>(data[0] % 16 + 1);
    geometry.imageHeight = static_cast<WORD>(data[1] % 16 + 1);
    qx::preview::PreviewImage image;
    image.SetGeometry(geometry);
    CSFile file(CSFileOpenNamed | CSFileOpenExisting, nullptr, qx::Utf8ToUtf16(g_path).c_str());
    if (file.GetFileHandle() < 0)
        std::abort();
    const int32_t read = image.ReadBmp(file);
    const BITMAPINFOHEADER* header = image.Header();
    if (read == 0 && (image.Bits() != nullptr || header != nullptr))
        std::abort();
    if (read != 0) {
        const DWORD rowBytes = (geometry.imageWidth * 3u + 3u) & ~3u;
        if (image.Bits() == nullptr || header == nullptr || header->biWidth != geometry.imageWidth ||
            header->biHeight != geometry.imageHeight || header->biSizeImage != rowBytes * geometry.imageHeight)
            std::abort();
        volatile BYTE last = image.Bits()[header->biSizeImage - 1];
        (void)last;
    }
    return 0;
}
