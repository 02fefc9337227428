// Menus and bitmaps of the monitor's modules, and the printer pictures of the models.
#include "inc/monitor.h"
#include "inc/vp_cap.h"
#include "platform/module/resource.h"
#include "platform/window/wingdi.h"

namespace {

constexpr WORD kPrinterPictureOffset = 9;

} // namespace

// Menus are looked up in hRes, bitmaps in hInst. A null name or library gives null without a load.
HMENU Monitor::MonLoadMenu(const WCHAR* name) { return name && hRes ? LoadMenuW(hRes, name) : nullptr; }

HBITMAP Monitor::MonLoadMonBitmap(WORD id) { return id == 0 ? nullptr : LoadBitmapW(hInst, MAKEINTRESOURCEW(id)); }

// Adds 9 to the model's base id, so base 200 loads bitmap 209; base 0 gives null. The caller
// deletes the bitmap.
HBITMAP VPCapabilities::LoadKVCPrinterBitmap(const WCHAR* modelName)
{
    if (!modelName)
        return nullptr;
    const WORD base = FindPrinterBaseID(modelName);
    return base ? Monitor::MonLoadMonBitmap(static_cast<WORD>(base + kPrinterPictureOffset)) : nullptr;
}

extern "C" HMENU MonLoadMenu(void*, const WCHAR* name) { return Monitor::MonLoadMenu(name); }
