#pragma once
// Rasters and a filter context for the filter tests: K C M Y rows set dot by dot.
#include <cstdint>
#include <new>
#include <vector>

#include "engine/kfilter/kf_filter.h"

namespace qx::kfilter::test {

inline ILPlaneDesc Plane(uint32_t ink, uint16_t levels, uint16_t resolution)
{
    return {ink, levels, resolution, resolution, kNoCalibration};
}

// Four planes of one level count and resolution, or K apart from the colours.
inline std::vector<ILPlaneDesc> Planes(uint16_t kLevels, uint16_t kRes, uint16_t cLevels, uint16_t cRes)
{
    return {Plane(kInkBlack, kLevels, kRes), Plane(kInkCyan, cLevels, cRes), Plane(kInkMagenta, cLevels, cRes),
            Plane(kInkYellow, cLevels, cRes)};
}

// A raster of `blackRows` rows of `blackBytes` and `colourRows` rows of `colourBytes`.
class Raster {
public:
    Raster(uint16_t blackRows, uint32_t blackBytes, uint16_t colourRows, uint32_t colourBytes)
        : bytes_(blackRows + colourRows), rows_(blackRows + colourRows)
    {
        for (size_t i = 0; i < rows_.size(); ++i) {
            bytes_[i].assign(i < blackRows ? blackBytes : colourBytes, 0);
            rows_[i] = {bytes_[i].data(), static_cast<uint16_t>(bytes_[i].size()), 0, 0, 0};
        }
        raster_ = {nullptr, rows_.data(), static_cast<uint16_t>(rows_.size()), 4, 600, 600};
    }
    // Copies point at their own rows.
    Raster(const Raster& other) : bytes_(other.bytes_), rows_(other.rows_), raster_(other.raster_) { Rebind(); }
    Raster& operator=(const Raster& other)
    {
        bytes_ = other.bytes_;
        rows_ = other.rows_;
        raster_ = other.raster_;
        Rebind();
        return *this;
    }

    // Dots [from, to) of bit row `row` set (most significant bit leftmost); the row's range
    // then covers the whole row.
    Raster& Dots(uint16_t row, unsigned from, unsigned to)
    {
        for (unsigned x = from; x < to; ++x)
            bytes_[row][x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
        rows_[row].firstByte = 0;
        rows_[row].byteCount = rows_[row].length;
        return *this;
    }
    Raster& Fill(uint16_t row, uint8_t value)
    {
        bytes_[row].assign(bytes_[row].size(), value);
        rows_[row].firstByte = 0;
        rows_[row].byteCount = value != 0 ? rows_[row].length : 0;
        return *this;
    }
    std::vector<unsigned> DotsOf(uint16_t row) const
    {
        std::vector<unsigned> dots;
        for (unsigned x = 0; x < 8 * bytes_[row].size(); ++x) {
            if (bytes_[row][x / 8] & (0x80u >> (x % 8)))
                dots.push_back(x);
        }
        return dots;
    }
    const std::vector<uint8_t>& Bytes(uint16_t row) const { return bytes_[row]; }
    const ILOutputRowDesc& Desc(uint16_t row) const { return rows_[row]; }
    KVRaster* get() { return &raster_; }

private:
    void Rebind()
    {
        for (size_t i = 0; i < rows_.size(); ++i)
            rows_[i].row = bytes_[i].data();
        raster_.rows = rows_.data();
    }

    std::vector<std::vector<uint8_t>> bytes_;
    std::vector<ILOutputRowDesc> rows_;
    KVRaster raster_{};
};

// A context buffer of exactly KFGetBuffSize bytes, aligned for the context.
class Context {
public:
    Context(const std::vector<ILPlaneDesc>& planes, uint32_t blackBytes, uint32_t colourBytes)
        : size_(KFGetBuffSize(planes.data(), blackBytes, colourBytes)),
          bytes_(::operator new(size_, std::align_val_t{8}))
    {
    }
    ~Context() { ::operator delete(bytes_, std::align_val_t{8}); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    void* get() { return bytes_; }

private:
    size_t size_;
    void* bytes_;
};

} // namespace qx::kfilter::test
