#pragma once
// The per-job state of the halftoning library. The engine keeps it as opaque bytes (and
// may save and restore it whole), so it is a plain record: no constructors, only
// pointers and numbers.
#include <cstdint>

#include "engine/imaging/stopwatch.h"
#include "inc/halftone_contract.h"

inline constexpr int kMaxPlanes = 6;

enum ILPlaneSet : uint32_t {
    kPlaneSetK = 0,
    kPlaneSetCMY = 1,
    kPlaneSetKCMY = 2,
    kPlaneSetKCcMmY = 3,
};

// Positions in the ink-index list and in the per-ink tables of the world.
enum ILInkSlot : int {
    kSlotK = 0,
    kSlotC = 1,
    kSlotM = 2,
    kSlotY = 3,
    kSlotLightC = 4,
    kSlotLightM = 5,
};

// The slot of an ink id, -1 for an ink the library does not know.
constexpr int InkSlotOf(uint32_t ink)
{
    switch (ink) {
    case kInkBlack:
        return kSlotK;
    case kInkCyan:
        return kSlotC;
    case kInkMagenta:
        return kSlotM;
    case kInkYellow:
        return kSlotY;
    case kInkLightCyan:
        return kSlotLightC;
    case kInkLightMagenta:
        return kSlotLightM;
    default:
        return -1;
    }
}

enum ILMethod : uint32_t {
    kMethodDither = 0,
    kMethodDiffuse = 1,
    kMethodLevels2 = 2,
    kMethodLevels3 = 3,
    kMethodFloydSteinberg = 4,
    kMethodPaired = 5,
    kMethodPairedFS = 6,
    kMethodDither7 = 7,
    kMethodCluster = 8,
    kMethodModulated = 9,
    kMethodNone = 10,
};

// Every movable block and table a configuration holds.
enum ILBlockId : int {
    kBlockInkRow0 = 0, // converted ink rows 0..5
    kBlockErrorRow0 = kBlockInkRow0 + kMaxPlanes,   // error rows by ink slot
    kBlockDistanceRow0 = kBlockErrorRow0 + kMaxPlanes, // distance rows by ink slot
    kBlockInkTable = kBlockDistanceRow0 + kMaxPlanes,
    kBlockConverterCache,
    kBlockNodeSelection,
    kBlockMatrix,
    kBlockDiffusionTable,
    kBlockSplitKEven,
    kBlockSplitKOdd,
    kBlockSplitColourEven,
    kBlockSplitColourOdd,
    kBlockLevelsK,
    kBlockLevelsColour,
    kBlockRecordK,
    kBlockRecordColour,
    kBlockWeights,
    kBlockThresholds,
    kBlockMask,
    kBlockCount,
};

struct ILBlock {
    HGLOBAL handle;
    uint32_t size;       // bytes of the block the library may touch
    uint16_t resourceId; // the loaded table, or 0 for a guarded buffer
    uint16_t shared;     // 1: the handle belongs to another block of the same table
};

struct ILGeometry {
    uint16_t kLevels, cLevels;
    uint16_t kXRes, kYRes, cXRes, cYRes;
    uint32_t planeSet;
    uint32_t kNonSquare, cNonSquare;
    uint16_t cXFactor, kXFactor;
    uint16_t kReplication, cReplication;
    uint16_t kTotalXFactor, cTotalXFactor; // dots per input pixel
    uint16_t cYFactor, kYFactor;            // output rows per input row
    uint32_t processorClass;
};

struct ILModeSettings {
    uint32_t method;
    uint32_t altDiffusion; // never set
    uint8_t gains[4];      // C, M, Y, K; 128 = 1.0
    uint8_t kEnable;
    uint8_t gainsLoaded;
    uint16_t inkTableId, kCurveId, gainTableId;
    uint16_t kRecordId, colourRecordId, thirdRecordId, altRecordId;
};

// The converted ink bytes of one plane's row, counted in output dots.
struct ILRowBufferDesc {
    uint8_t* row;
    uint32_t width;
    int32_t firstPixel;
    int32_t pixelCount;
};

struct ILPlaneState;
using ILRowRoutine = void (*)(ILPlaneState* planes, uint16_t index, const uint16_t* inkIndex);

// One plane of the output raster, set up for every output row.
struct ILPlaneState {
    uint32_t ink;
    uint32_t pairFlag;
    uint8_t partner;
    int32_t dotCount;
    uint32_t skip;
    const uint8_t* input; // converted bytes at the run's first dot
    int32_t firstDot;
    uint8_t* bitRows[3]; // at the run's first byte
    const uint8_t* matrixRows[2];
    uint16_t matrixPhase;
    uint16_t matrixWidth;
    uint16_t matrixHeightMinus1;
    const uint8_t* levelTable;
    uint16_t levels;
    uint32_t square;
    const uint8_t* record; // diffusion record, 4-byte (or 8-byte long) entries
    const uint8_t* diffusionTable;
    const uint8_t* weights;
    const uint8_t* thresholds;
    const uint8_t* mask;
    uint16_t phaseRow;
    uint16_t phaseColumn;
    uint8_t kind;
    uint16_t randomByte;
    const uint8_t* partnerInput;
    uint8_t* partnerDistance;
    int16_t* errorRow;    // at the run's first cell
    uint8_t* distanceRow; // at the run's first cell
    uint16_t direction;   // 1: left to right
    uint32_t secondPass;
    ILRowRoutine routine;
};

// The current run of the input row, in input pixels.
struct ILExtent {
    int32_t firstPixel;
    int32_t width;
    int32_t byteOffset;
    int32_t blank;
};

// What the converters remember of the row they converted last.
struct ILPreviousRow {
    const uint8_t* pixels[3];
    int32_t firstPixel;
    int32_t pixelCount;
    int32_t byteOffset;
};

struct ILPhasePair {
    uint16_t row;
    uint16_t column;
};

struct ILMatrixHeader {
    uint16_t heightMinus1;
    uint16_t width;
    uint8_t phases[3];
};

// Valid while a band holds its blocks locked.
struct ILBandBlock {
    ILExtent extent;
    ILInputRow input[kMaxInputRowDescriptors];
    void* locked[kBlockCount];
    ILMatrixHeader matrix;
    const uint8_t* matrixRowK[2];
    const uint8_t* matrixRowColour[2];
    ILPhasePair phases[kMaxPlanes]; // by ink slot
    uint32_t palette[256];          // ink words by index
    ILExtent errorExtent; // the run the error rows were last positioned for
    uint32_t errorRowsClear;
    int16_t* errorAt[kMaxPlanes];   // by ink slot, at the run's first cell
    uint8_t* distanceAt[kMaxPlanes]; // by ink slot, at the run's first cell
    uint32_t kHasMoreRows;
    uint32_t directionCounter;
    ILPreviousRow previous;
};

struct ILConfigBlock {
    uint32_t rowCounter;
    ILBlock blocks[kBlockCount];
};

class ILColorConverter;
class ILRunAhead;
class ILRowSplit;

// Debug capture; the shipped switch word is 0 and makes no file.
struct ILCaptureState {
    HGLOBAL handle;
    uint16_t switches;
    intptr_t timingFile;
    intptr_t configurationFile;
    intptr_t inputFile;
    char imagePath[272];
    Stopwatch convertWatch;
    Stopwatch planesWatch;
    uint8_t inputArea[1024];
};

struct ILWorld {
    HTCB htcb;
    ILConfiguration config;
    ILPlaneDesc planes[kMaxPlanes];
    ILGeometry geometry;
    ILModeSettings mode;
    ILColorConverter* converter;
    ILConfigBlock perConfig;
    ILBandBlock band;
    uint32_t jobStarted;
    uint32_t pageOpen;
    uint32_t paletteBuilt;
    uint32_t firstBand;
    uint32_t configured;
    ILRowBufferDesc inkRows[kMaxPlanes];
    uint32_t toolkitFlag;
    KVRaster* raster;
    ILPlaneState planeStates[kMaxPlanes];
    uint16_t inkIndex[kMaxPlanes]; // plane index of K, C, M, Y, c, m
    ILCaptureState* capture;
    uint32_t unusable; // set by a fault; every later call but ILDeinitWorld fails
    ILRunAhead* runAhead;    // the job's halftoning threads, made at its first band; null: one thread
    uint32_t runAheadChosen; // 1 once the job has decided on its threads
    ILRowSplit* rowSplit;    // while rows run ahead: the thread that converts half of each wide row
};

// The locked address of a block during a band.
template <typename T = uint8_t>
T* Locked(const ILWorld& world, ILBlockId id)
{
    return static_cast<T*>(world.band.locked[id]);
}
