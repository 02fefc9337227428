/*
 * Guards the calls into the job's codec module, so that a missing hook or routine gives false, -1
 * or no call instead of a jump through a null pointer. Reading an image opens it in the codec,
 * takes the header and then the palette, and closes it whether or not those succeed; the block and
 * the source rectangle count only when the result is true. Freeing unloads the module before
 * deleting the hook that holds its handle.
 */
#include "ddi/image_hook.h"

#include <cstdlib>
#include <cstring>

#include "common/c32/csmodule.h"
#include "common/c32/csperprinter.h"

namespace ddi {
namespace {

constexpr DWORD kPrinterNameChars = 257;

// A negative height (a top-down image) passes by its magnitude. The 0xFFFF limit lets both sides
// fit the WORD fields of HookSource.
bool Readable(const BITMAPINFOHEADER& h)
{
    const bool depth = h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 24;
    return depth && h.biPlanes == 1 && h.biWidth > 0 && h.biWidth <= 0xFFFF && h.biHeight != 0 &&
           std::labs(h.biHeight) <= 0xFFFF;
}

// A zero or oversized biClrUsed means the full table: at 4 bits, 0 or 200 gives 16 while 10 stays
// 10. The result is at most 256, which is what the block has room for.
DWORD ColourCount(const BITMAPINFOHEADER& h)
{
    if (h.biBitCount > 8)
        return 0;
    const DWORD full = DWORD{1} << h.biBitCount;
    return h.biClrUsed != 0 && h.biClrUsed < full ? h.biClrUsed : full;
}

} // namespace

bool DDIImageHookRecognise(const ImageCodecHook* hook, const void* bits)
{
    return hook != nullptr && hook->module != nullptr && hook->recognise != nullptr && bits != nullptr &&
           hook->recognise(bits) != FALSE;
}

bool DDIReadHookImage(const ImageCodecHook& hook, const void* bits, BYTE* block, HookSource& source)
{
    if (hook.open == nullptr || hook.header == nullptr || hook.palette == nullptr || hook.close == nullptr)
        return false;
    void* opened = hook.open(bits);
    if (opened == nullptr)
        return false;
    std::memset(block, 0, kHookImageBlock);
    BITMAPINFOHEADER h{};
    bool read = hook.header(opened, &h) != FALSE && Readable(h);
    if (read) {
        h.biSize = sizeof h;
        h.biClrUsed = ColourCount(h);
        auto* colours = reinterpret_cast<RGBQUAD*>(block + sizeof h);
        read = h.biClrUsed == 0 || hook.palette(opened, colours, h.biClrUsed) != FALSE;
    }
    hook.close(opened);
    if (!read)
        return false;
    std::memcpy(block, &h, sizeof h);
    // The codec's image is drawn whole.
    source = {0, 0, static_cast<WORD>(h.biWidth), static_cast<WORD>(std::labs(h.biHeight))};
    return true;
}

int32_t DDIImageHookSize(const ImageCodecHook* hook, const void* image, DWORD* size)
{
    if (hook == nullptr || hook->module == nullptr || hook->info == nullptr || image == nullptr || size == nullptr)
        return -1;
    return hook->info(image, size);
}

void DDINotifyJobEnd(const ImageCodecHook* hook, CSPerPrinter* printer, DWORD aborted)
{
    if (hook == nullptr || hook->module == nullptr || hook->jobEnd == nullptr || printer == nullptr)
        return;
    WCHAR name[kPrinterNameChars] = {};
    printer->GetStr(CSPerPrinterFriendlyName, name, kPrinterNameChars);
    hook->jobEnd(name, aborted);
}

void DDIFreeImageHook(ImageCodecHook*& hook)
{
    if (hook != nullptr && hook->module != nullptr)
        CSFreeLibrary(hook->module);
    delete hook;
    // Clearing the caller's pointer lets a second call find null and do nothing.
    hook = nullptr;
}

} // namespace ddi
