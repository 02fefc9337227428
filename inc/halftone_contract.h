#pragma once
// The contract between the print job engine and the halftoning library QELTAIMG: the
// records that cross, the callback table the engine lends, and the library's exports.
// The engine loads the library at run time and binds the exports by name.
#include <cstddef>
#include <cstdint>

#include "platform/win/types.h"

// Inks of a plane descriptor. 1 and 7 may appear in a raster but are never halftoned.
enum ILInk : uint32_t {
    kInkBlack = 0,
    kInkCyan = 2,
    kInkLightCyan = 3,
    kInkMagenta = 4,
    kInkLightMagenta = 5,
    kInkYellow = 6,
};

// Input formats of a configuration and the callback slot that delivers each.
enum ILInputFormat : uint32_t {
    kInputChunkyRow = 0, // three channel rows, 8-bit samples
    kInputRgb32 = 1,     // bytes 1, 2, 3 of a 4-byte pixel
    kInputIndex8 = 2,    // palette indices
    kInputRgb24 = 3,
    kInputBgr24 = 4,
    kInputPlanes = 5, // four ink planes, already separated
};

// A plane's calibration value when it has none.
inline constexpr int32_t kNoCalibration = -1;
inline constexpr int32_t kNoCalibrationAlt = -2;

#pragma pack(push, 1)
// One ink plane: 14 bytes, the same on both sides.
struct ILPlaneDesc {
    uint32_t ink;
    uint16_t levels; // 2: one bit plane, 3 or 4: two, more: three
    uint16_t xResolution;
    uint16_t yResolution;
    int32_t calibration; // measured ink value, or kNoCalibration
};
#pragma pack(pop)
static_assert(sizeof(ILPlaneDesc) == 14);
static_assert(offsetof(ILPlaneDesc, levels) == 4 && offsetof(ILPlaneDesc, calibration) == 10);

// The halftoning set-up the engine sends before every band. The library writes back
// printMode (12 becomes 10 unless there are 6 planes) and grey.
struct ILConfiguration {
    ILPlaneDesc* planes;
    uint16_t planeCount; // 1 (K), 3 (C M Y), 4 (K C M Y) or 6 (K C c M m Y)
    uint32_t inputFormat;
    uint16_t inputXResolution;
    uint16_t inputYResolution;
    uint16_t rowWidth; // input pixels per row
    uint32_t ditherOverride; // 2 forces ordered dither
    uint32_t media;          // 0..18
    uint32_t printMode;      // 6..22
    uint32_t quality;        // 0..3
    uint32_t toneCurveCode;
    uint32_t colorAdjustCodes[3]; // white, tone, saturation
    uint32_t gainCode;
    uint16_t grey;
    uint16_t method8Flag;
    uint16_t reserved;
    uint16_t tint;
};

// One input row descriptor; formats 0 and 5 hand over an array of three or four.
struct ILInputRow {
    BYTE* pixels;
    uint16_t width; // pixels in the row
    uint16_t firstPixel;
    uint16_t pixelCount; // 0: a blank row
    uint32_t step;       // bytes from one pixel to the next
};

inline constexpr size_t kMaxInputRowDescriptors = 4;

// One bit row of the output raster. The engine owns the row and its length; the library
// writes the row bytes and the used extent.
struct ILOutputRowDesc {
    BYTE* row;
    uint16_t length; // the engine's byte length of the row
    uint16_t firstByte;
    uint16_t byteCount;
    uint32_t reserved;
};

// The output raster of one halftoned row, lent by the engine.
struct KVRaster {
    ILPlaneDesc* planes;
    ILOutputRowDesc* rows; // plane by plane, each plane's bit rows together
    uint16_t rowCount;
    uint16_t planeCount;
    uint16_t xResolution;
    uint16_t yResolution; // the raster's row resolution
};

// The engine's callbacks, in slot order. The last argument is the user datum the engine
// passed to the library call that is running.
struct HTCB {
    int32_t (*SendRasterMayYield)(void* user);
    int32_t (*GetInputRasterPlanes)(ILInputRow* rows, void* user);
    int32_t (*GetInputRasterChunkyRow)(ILInputRow* rows, void* user);
    int32_t (*GetInputRaster32)(ILInputRow* row, void* user);
    int32_t (*GetInputRaster24)(ILInputRow* row, void* user);
    int32_t (*GetInputRasterBGR24)(ILInputRow* row, void* user);
    int32_t (*GetInputRasterIndex8)(ILInputRow* row, void* user);
    int32_t (*GetKVRaster)(KVRaster** raster, void* user);
    int32_t (*SendKVRaster)(KVRaster* raster, void* user);
    int32_t (*SaveData)(void* world, uint32_t size, void* user);
    int32_t (*RestoreData)(void* world, uint32_t size, void* user);
    // Red in bits 8-15, green in 16-23, blue in 24-31, bits 0-7 zero.
    uint32_t (*GetIndexColor)(uint16_t index, void* user);
};
inline constexpr size_t kHtcbSlotCount = 12;
static_assert(sizeof(HTCB) == kHtcbSlotCount * sizeof(void*));

// The library's per-job state; opaque to the engine, which saves and restores it as bytes.
struct ILWorld;

// Result codes of the library (any other negative value is a callback's own code).
inline constexpr int32_t kILOk = 0;
inline constexpr int32_t kILNoMemory = -3;
inline constexpr int32_t kILFault = -16;
inline constexpr int32_t kILRefused = -1400;
inline constexpr int32_t kILNoResource = -1415;
inline constexpr int32_t kILDamagedGuard = -1451;

inline constexpr char kILVersionText[] = "A.00.19.001";
inline constexpr size_t kILVersionBufferSize = sizeof(kILVersionText);

// The exports, as the engine binds them by name.
extern "C" {
using PFN_ILInitWorld = int32_t (*)(HGLOBAL* handle, ILWorld** world);
using PFN_ILDeinitWorld = int32_t (*)(HGLOBAL* handle);
using PFN_ILSetHTCB = int32_t (*)(ILWorld* world, const HTCB* table);
using PFN_ILStartJob = int32_t (*)(ILWorld* world);
using PFN_ILEndJob = int32_t (*)(ILWorld* world);
using PFN_ILStartPage = int32_t (*)(ILWorld* world);
using PFN_ILEndPage = int32_t (*)(ILWorld* world);
using PFN_ILSetConfiguration = int32_t (*)(ILWorld* world, ILConfiguration* configuration);
using PFN_ILHalfToneBand = int32_t (*)(ILWorld* world, uint32_t rows, void* user);
using PFN_ILSkipWhiteSpace = int32_t (*)(ILWorld* world, uint32_t rows);
using PFN_ILFlushRasters = int32_t (*)(ILWorld* world);
using PFN_ILSaveState = int32_t (*)(ILWorld* world, void* user);
using PFN_ILRestoreState = int32_t (*)(ILWorld* world, void* user);
using PFN_ILMemoryReq = int32_t (*)(uint32_t* count, const ILConfiguration* configuration);
using PFN_ILVersion = int32_t (*)(char* buffer);
}
