#pragma once
// The job's image-codec hook: an outside module that recognises images in its own compression
// and tells their header, palette and stored size, and hears when the job ends. Nothing in
// the system loads one; whoever does fills the module handle and the routines, and the job
// end frees the module. An empty hook recognises nothing.
#include "platform/win/dib.h"
#include "platform/win/types.h"

class CSPerPrinter;

struct ImageCodecHook {
    // Bytes of the compressed image: 0 or positive status, negative when it cannot tell.
    using Info = int32_t (*)(const void* image, DWORD* size);
    using Header = BOOL (*)(void* opened, BITMAPINFOHEADER* header);
    // At most `count` entries of the image's colour table.
    using Palette = BOOL (*)(void* opened, RGBQUAD* colours, DWORD count);
    using Recognise = BOOL (*)(const void* bits);
    using JobEnd = void (*)(const WCHAR* printer, DWORD aborted);
    using Open = void* (*)(const void* image);
    using Close = void (*)(void* opened);

    HMODULE module = nullptr;
    WORD useCount = 0;
    Info info = nullptr;
    Header header = nullptr;
    Palette palette = nullptr;
    Recognise recognise = nullptr;
    JobEnd jobEnd = nullptr;
    Open open = nullptr;
    Close close = nullptr;
};

// What the hook's image block holds: the header and up to 256 colours (1064 bytes).
inline constexpr size_t kHookImageBlock = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);

// The source rectangle of a call, in the image's pixels.
struct HookSource {
    WORD x, y, width, height;
};

namespace ddi {

bool DDIImageHookRecognise(const ImageCodecHook* hook, const void* bits);
// Fills `block` (kHookImageBlock bytes) with the image's header and colour table and makes
// `source` the part of the image that exists. False when the codec cannot read the image.
bool DDIReadHookImage(const ImageCodecHook& hook, const void* bits, BYTE* block, HookSource& source);
// The stored size of a compressed image through the hook; negative without a codec.
int32_t DDIImageHookSize(const ImageCodecHook* hook, const void* image, DWORD* size);
void DDINotifyJobEnd(const ImageCodecHook* hook, CSPerPrinter* printer, DWORD aborted);
// Frees the hook's module, if one was loaded, and the hook.
void DDIFreeImageHook(ImageCodecHook*& hook);

} // namespace ddi
