#pragma once
// Crafted planes for the row-routine tests: the converted ink bytes, error and distance
// rows with their spare cells, the output bit rows, and tables the test controls.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "halftone/il_resources.h"
#include "halftone/il_world.h"

namespace qx::halftone::test {

// A table of the module's resources by id.
inline std::span<const uint8_t> ShippedTable(uint16_t id)
{
    for (size_t i = 0; i < kHalftoneResources.entryCount; ++i) {
        const QxResourceEntry& e = kHalftoneResources.entries[i];
        if (e.type.id == kILResourceType && e.id.id == id)
            return {e.data, e.size};
    }
    return {};
}

// A diffusion table whose 256 noise thresholds are all `threshold` (spacing pairs and
// partner limits from the shipped table).
inline std::vector<uint8_t> FlatNoiseTable(int16_t threshold)
{
    const std::span<const uint8_t> shipped = ShippedTable(121);
    std::vector<uint8_t> table(shipped.begin(), shipped.end());
    for (int i = 0; i < 256; ++i)
        std::memcpy(table.data() + 2 * i, &threshold, 2);
    return table;
}

class PlaneFixture {
public:
    explicit PlaneFixture(std::vector<uint8_t> ink, int32_t firstDot = 0)
        : input_(std::move(ink)), errors_(input_.size() + 2, 0), distances_(input_.size() + 1, 72)
    {
        const size_t bytes = input_.size() / 8;
        for (auto& row : bits_)
            row.assign(bytes, 0);
        state_.ink = kInkBlack;
        state_.input = input_.data();
        state_.dotCount = static_cast<int32_t>(input_.size());
        state_.firstDot = firstDot;
        for (int b = 0; b < 3; ++b)
            state_.bitRows[b] = bits_[b].data();
        state_.errorRow = errors_.data() + 1;
        state_.distanceRow = distances_.data();
        state_.levels = 2;
        state_.square = 1;
        state_.direction = 1;
        state_.kind = 3;
    }
    PlaneFixture(const PlaneFixture&) = delete;
    PlaneFixture& operator=(const PlaneFixture&) = delete;

    ILPlaneState& state() { return state_; }
    // Cell x of the error row (x = -1 and x = count are the spare cells).
    int16_t& Error(int32_t x) { return errors_[static_cast<size_t>(x + 1)]; }
    uint8_t& Distance(int32_t x) { return distances_[static_cast<size_t>(x)]; }
    const std::vector<uint8_t>& Bits(int plane) const { return bits_[plane]; }
    bool Dot(int plane, int32_t x) const { return (bits_[plane][x / 8] >> (7 - x % 8)) & 1; }
    size_t DotCount(int plane) const
    {
        size_t n = 0;
        for (size_t x = 0; x < input_.size(); ++x)
            n += Dot(plane, static_cast<int32_t>(x));
        return n;
    }
    void FillErrors(int16_t value) { std::fill(errors_.begin(), errors_.end(), value); }

private:
    std::vector<uint8_t> input_;
    std::vector<int16_t> errors_;
    std::vector<uint8_t> distances_;
    std::vector<uint8_t> bits_[3];
    ILPlaneState state_{};
};

} // namespace qx::halftone::test
