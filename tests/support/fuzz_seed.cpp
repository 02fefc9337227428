/*
 * Writes a test's input to a file at folder, target and name, the folder taken from the
 * environment at each call.
 */
#include "tests/support/fuzz_seed.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qx::test {

void WriteFuzzSeed(std::string_view target, std::string_view name, std::span<const uint8_t> bytes)
{
    const char* seeds = std::getenv("QX_FUZZ_SEED_DIR");
    if (seeds == nullptr)
        return;
    const std::filesystem::path dir = std::filesystem::path(seeds) / target;
    std::filesystem::create_directories(dir);
    // Opening truncates, so a seed written again under one name replaces the earlier.
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace qx::test
