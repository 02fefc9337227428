#pragma once
// Pieces the row routines share: table fields, 16-bit error arithmetic, bit gathering.
#include <cstdint>
#include <cstring>

#include "halftone/il_bytes.h"
#include "halftone/il_world.h"

// A 4-byte diffusion record entry: base level, remainder A, step, remainder B.
struct RecordEntry {
    int32_t base;
    int32_t remainderA;
    int32_t step;
    int32_t remainderB;
};

inline RecordEntry ShortEntry(const uint8_t* record, uint8_t value)
{
    const uint8_t* e = record + 4 * value;
    return {e[0], e[1], e[2], e[3]};
}

// The long form of 713 and 714: the same fields as u16 on a 1023 scale.
inline RecordEntry LongEntry(const uint8_t* record, uint8_t value)
{
    return {ReadU16(record, 4u * value), ReadU16(record, 4u * value + 1), ReadU16(record, 4u * value + 2),
            ReadU16(record, 4u * value + 3)};
}

// Resource 121: noise thresholds, partner limits, spacing pairs.
inline int16_t NoiseThreshold(const uint8_t* table, int32_t index)
{
    return ReadS16(table, static_cast<size_t>(index));
}

inline int16_t PartnerLimit(const uint8_t* table, uint8_t value)
{
    return ReadS16(table, 256u + value);
}

struct SpacingPair {
    int32_t distance; // a: the distance aimed at between dots
    int32_t strength; // b
};

inline SpacingPair Spacing(const uint8_t* table, int32_t index)
{
    const uint16_t pair = ReadU16(table, 512u + static_cast<size_t>(index));
    return {pair & 0xFF, pair >> 8};
}

// Arithmetic shift of a signed 16-bit value (rounds towards minus infinity).
inline int16_t Half(int16_t value)
{
    return static_cast<int16_t>(value >> 1);
}

// Sets the bits of a level in up to `planes` bit rows at one output byte.
inline void SetLevelBits(uint8_t* const* rows, int planes, int32_t offset, uint8_t bit, int32_t level)
{
    for (int b = 0; b < planes; ++b) {
        if (level & (1 << b))
            rows[b][offset] |= bit;
    }
}

// True when the `count` bytes from `at` are all zero. Read a word at a time and tested once:
// the blank tests run for every group of a row, and a test per byte cost more than the group.
inline bool AllZero(const uint8_t* at, int32_t count)
{
    uint64_t any = 0;
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, at + i, sizeof word);
        any |= word;
    }
    for (; i < count; ++i)
        any |= at[i];
    return any == 0;
}
