#pragma once
// The render pipeline's holder of the black-area filter: owns the context block and keeps
// it while the page configuration stays the same.
#include <array>
#include <cstdint>

#include "inc/halftone_contract.h"
#include "platform/win/types.h"

struct KFConfiguration {
    const ILPlaneDesc* planes; // K, C, M, Y
    uint16_t planeCount;
    uint32_t printMode;
    uint32_t media;
    uint32_t blackRowBytes;
    uint32_t colourRowBytes;
};

class KFModule {
public:
    KFModule() = default;
    ~KFModule();
    KFModule(const KFModule&) = delete;
    KFModule& operator=(const KFModule&) = delete;

    // 0 at once for an unchanged configuration; else a new context, or the failure
    // (-1410, or the block's status), leaving the module without one.
    int32_t Configure(const KFConfiguration& configuration);
    // Filters `raster` in place; *produced is 1 when a finished row came back in it.
    int32_t Process(KVRaster* raster, int32_t* produced);
    // Writes the held row, unfiltered, into `raster`; *produced is 1 when there was one.
    int32_t Flush(KVRaster* raster, int32_t* produced);
    bool Pending() const { return pending_; }

private:
    bool SameAs(const KFConfiguration& configuration) const;
    void Release();

    HGLOBAL block_ = nullptr;
    void* context_ = nullptr;
    bool pending_ = false;
    KFConfiguration last_{};
    std::array<ILPlaneDesc, 4> lastPlanes_{};
    bool configured_ = false;
};
