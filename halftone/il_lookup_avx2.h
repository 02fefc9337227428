#pragma once
// ILLookupInk with AVX2, for processors that have it: the eight corner words loaded into one
// vector and each ink's eight bytes summed in 16-bit lanes. The floor of that sum over eight
// is what the scalar form's split sums give, so both give the same word for every colour and
// table. (A gather of the eight words measured slower than these eight loads.)
#include <cstdint>

#include "halftone/il_bytes.h"
#include "halftone/il_converter.h"

#if defined(__x86_64__)
#include <immintrin.h>

#define QX_HALFTONE_AVX2 1

[[gnu::target("avx2")]] inline uint32_t ILLookupInkAvx2(const uint8_t* inkTable, const uint8_t* nodeSelection,
                                                        uint8_t red, uint8_t green, uint8_t blue)
{
    const ILInkCell cell = ILCellOf(red, green, blue);
    const uint8_t* base = inkTable + cell.base;
    const auto word = [base, nodeSelection, cell](size_t k) {
        return static_cast<int>(ReadU32(base + ReadU16(nodeSelection, cell.entry + k), 0));
    };
    const __m256i words = _mm256_setr_epi32(word(0), word(1), word(2), word(3), word(4), word(5), word(6), word(7));
    const __m256i pairs = _mm256_add_epi16(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(words)),
                                           _mm256_cvtepu8_epi16(_mm256_extracti128_si256(words, 1)));
    __m128i sums = _mm_add_epi16(_mm256_castsi256_si128(pairs), _mm256_extracti128_si256(pairs, 1));
    sums = _mm_add_epi16(sums, _mm_unpackhi_epi64(sums, sums));
    const __m128i means = _mm_srli_epi16(sums, 3);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(means, means)));
}
#endif
