// Both tables are built from one template: the code is split on the pattern, then on the
// source, then on the destination (Shannon expansion at compile time), so every routine is a
// few straight logic operations and reads only the operands its code depends on.
#include "render/engine/raster/rop3.h"

#include <array>
#include <cstring>
#include <utility>

namespace qx::render {
namespace {

// A function of D alone, given as the 2-bit table (bit d).
template <unsigned T>
inline uint32_t OfDest(uint32_t d) {
  if constexpr (T == 0) return 0;
  else if constexpr (T == 1) return ~d;
  else if constexpr (T == 2) return d;
  else return ~0u;
}

// A function of S and D, given as the 4-bit table (bit 2s + d).
template <unsigned T>
inline uint32_t OfSourceDest(uint32_t s, uint32_t d) {
  constexpr unsigned lo = T & 3, hi = T >> 2;
  if constexpr (lo == hi) return OfDest<lo>(d);
  else if constexpr (hi == (lo ^ 3)) return s ^ OfDest<lo>(d);
  else return (s & OfDest<hi>(d)) | (~s & OfDest<lo>(d));
}

template <unsigned C>
inline uint32_t Rop(uint32_t d, uint32_t s, uint32_t p) {
  constexpr unsigned lo = C & 15, hi = C >> 4;
  if constexpr (lo == hi) return OfSourceDest<lo>(s, d);
  else if constexpr (hi == (lo ^ 15)) return p ^ OfSourceDest<lo>(s, d);
  else return (p & OfSourceDest<hi>(s, d)) | (~p & OfSourceDest<lo>(s, d));
}

template <unsigned C>
uint32_t ByteOp(uint32_t d, uint32_t s, uint32_t p) {
  return Rop<C>(d, s, p) & 0xFF;
}

// `n` bytes with the pattern contiguous: eight at a time, then the tail.
template <unsigned C>
inline void RunContiguous(uint8_t* d, const uint8_t* s, const uint8_t* p, unsigned n) {
  constexpr bool kS = rop3::ReadsSource(C), kP = rop3::ReadsPattern(C), kD = Rop3UsesDest(C);
  unsigned i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t dw = 0, sw = 0, pw = 0;
    if constexpr (kD) std::memcpy(&dw, d + i, 8);
    if constexpr (kS) std::memcpy(&sw, s + i, 8);
    if constexpr (kP) std::memcpy(&pw, p + i, 8);
    const uint32_t lo = Rop<C>(static_cast<uint32_t>(dw), static_cast<uint32_t>(sw), static_cast<uint32_t>(pw));
    const uint32_t hi = Rop<C>(static_cast<uint32_t>(dw >> 32), static_cast<uint32_t>(sw >> 32),
                               static_cast<uint32_t>(pw >> 32));
    const uint64_t r = (static_cast<uint64_t>(hi) << 32) | lo;
    std::memcpy(d + i, &r, 8);
  }
  for (; i < n; ++i) {
    d[i] = static_cast<uint8_t>(Rop<C>(kD ? d[i] : 0u, kS ? s[i] : 0u, kP ? p[i] : 0u));
  }
}

template <unsigned C>
void SpanOp(uint8_t* d, const uint8_t* s, const uint8_t* pattern, uint16_t count, uint16_t left,
            uint16_t period) {
  if (count == 0) return;
  if constexpr (C == 0x00 || C == 0xFF) {
    std::memset(d, C, count);
  } else if constexpr (C == 0xAA) {
    // Destination unchanged: nothing is read or written.
  } else if constexpr (!rop3::ReadsPattern(C)) {
    RunContiguous<C>(d, s, nullptr, count);
  } else {
    unsigned remaining = count;
    while (remaining != 0) {
      if (left == 0) {
        pattern -= period;
        left = period;
      }
      const unsigned n = remaining < left ? remaining : left;
      if constexpr (C == 0xF0) std::memcpy(d, pattern, n);
      else RunContiguous<C>(d, s, pattern, n);
      d += n;
      if constexpr (rop3::ReadsSource(C)) s += n;
      pattern += n;
      left = static_cast<uint16_t>(left - n);
      remaining -= n;
    }
  }
}

template <size_t... C>
constexpr auto MakeByteOps(std::index_sequence<C...>) {
  return std::to_array<Rop3ByteOp>({&ByteOp<C>...});
}
template <size_t... C>
constexpr auto MakeSpanOps(std::index_sequence<C...>) {
  return std::to_array<Rop3SpanOp>({&SpanOp<C>...});
}

}  // namespace

constinit const std::array<Rop3ByteOp, 256> Rop3ByteOps = MakeByteOps(std::make_index_sequence<256>());
constinit const std::array<Rop3SpanOp, 256> Rop3SpanOps = MakeSpanOps(std::make_index_sequence<256>());

}  // namespace qx::render
