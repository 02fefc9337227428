#pragma once
// The image-enhancement interface of QELTAIME: the graphics back end loads the library by
// name, creates one object per image with VDApiCreate and drives it through the four
// virtual operations in slot order (Open, Release, GetOutputInfo, Process).
#include "platform/win/types.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// A 24-bit image: pixels blue, green, red; rows padded to 4 bytes. A positive height stores
// the bottom row first, a negative one the top row first.
struct VDImageDesc {
    int32_t size; // 24
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;
    int32_t imageSize; // bytes of pixel data; filled in for the output
    int32_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(VDImageDesc) == 24);
static_assert(offsetof(VDImageDesc, bitsPerPixel) == 12 && offsetof(VDImageDesc, imageSize) == 16);

// Word 1: quality index 0..2; word 2: path flags (VDPathFlags).
struct VDSettings {
    int32_t words[4];
};
static_assert(sizeof(VDSettings) == 16);

enum VDPathFlags : int32_t {
    kVDToneCorrection = 0x01,
    kVDInterpolate = 0x02,
    kVDReplication = 0x04,
    kVDSameSizeFilter = 0x08,
    kVDBothAnalyses = 0x80,
};

// Path codes: 0 copy, 1 2x interpolation, 2 same-size class filter, 3 de-replication then
// 2x interpolation; 0x10 added when tone correction runs first.
enum VDPath : int32_t {
    kVDCopy = 0,
    kVDDouble = 1,
    kVDFilter = 2,
    kVDDereplicateDouble = 3,
    kVDToneFirst = 0x10,
};

// Rectangles are in source pixels, rows counted from the top of the image.
class VDApi {
public:
    // 0; -1 for a depth other than 24 bits, a malformed descriptor or a second Open.
    virtual int32_t Open(const BYTE* pixels, const VDImageDesc* source, const VDSettings* settings) = 0;
    // Frees the object; 0.
    virtual int32_t Release() = 0;
    // 0 with the output size and the work size; -1 for an empty rectangle, one outside the
    // source, or an output past 2 GB.
    virtual int32_t GetOutputInfo(const RECT* rect, const VDImageDesc* destination, int32_t* workSize,
                                  VDImageDesc* output) = 0;
    // 1 on the copy path, 0 on every other path, -1 on failure.
    virtual int32_t Process(const RECT* rect, const VDImageDesc* destination, BYTE* outputPixels,
                            VDImageDesc* output) = 0;

protected:
    ~VDApi() = default;
};

using PFN_VDApiCreate = VDApi* (*)();
