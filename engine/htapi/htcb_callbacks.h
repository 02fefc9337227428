#pragma once
// The engine's halftoning callbacks. The library calls them inside a band with the render
// pipeline as the user datum; the pipeline serves them through HTCallbackHost.
#include <cstdint>

#include "inc/cpp_bitmap.h"
#include "inc/halftone_contract.h"
#include "platform/win/types.h"

// What the callbacks need of the render pipeline. The pipeline passes a pointer to this
// interface as the user datum of every halftoning call that may call back.
class HTCallbackHost {
public:
    // The current band bitmaps; null when the band has none.
    virtual BITMAP_OBJ* ColourBand() = 0;
    virtual BITMAP_OBJ* BlackBand() = 0;
    // The page's 256 palette entries (0x00BBGGRR); null without a page.
    virtual const DWORD* PagePalette() = 0;
    // Clears the row buffer, lays out the output raster and hands it out.
    virtual int32_t PrepareOutputRaster(KVRaster** raster) = 0;
    // Runs the output-row steps on the raster that PrepareOutputRaster handed out.
    virtual int32_t SendOutputRow() = 0;

protected:
    ~HTCallbackHost() = default;
};

// Status of a callback that has no source for its input format, or no row to give.
inline constexpr int32_t kHTCBUnusable = -5;
inline constexpr int32_t kHTCBBadArgument = -4;
inline constexpr int32_t kHTCBFault = -16;

extern "C" {
int32_t HTCBSendRasterMayYield(void* user);
int32_t HTCBGetInputRasterChunkyRow(ILInputRow* rows, void* user);
int32_t HTCBGetInputRaster32(ILInputRow* row, void* user);
int32_t HTCBGetInputRaster24(ILInputRow* row, void* user);
int32_t HTCBGetInputRasterBGR24(ILInputRow* row, void* user);
int32_t HTCBGetInputRasterIndex8(ILInputRow* row, void* user);
int32_t HTCBGetKVRaster(KVRaster** raster, void* user);
int32_t HTCBSendKVRaster(KVRaster* raster, void* user);
int32_t HTCBSaveData(void* world, uint32_t size, void* user);
int32_t HTCBRestoreData(void* world, uint32_t size, void* user);
uint32_t HTCBGetIndexColor(uint16_t index, void* user);
int32_t JvxCancel(void* user);
}

// The callback table the engine lends the library; slot 1 (pre-separated planes) stays
// empty because the engine never configures that input format.
HTCB EngineCallbacks();
