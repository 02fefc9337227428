#pragma once
// Test inputs kept as fuzz seeds: with QX_FUZZ_SEED_DIR set, a test writes what it feeds a
// reader there, so that the fuzz targets' short runs start from real inputs.
#include <cstdint>
#include <span>
#include <string_view>

namespace qx::test {

// Writes `bytes` as seed `name` of fuzz target `target`; does nothing without QX_FUZZ_SEED_DIR.
void WriteFuzzSeed(std::string_view target, std::string_view name, std::span<const uint8_t> bytes);

} // namespace qx::test
