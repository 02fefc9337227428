#pragma once
// Fixtures for the renderer's tests, benchmarks and fuzz target: a device context with memory
// collections and a colour band, bitmaps described as the engine describes them, and the
// module loaded by path.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "inc/cpp_bitmap.h"
#include "inc/device_context.h"
#include "inc/rp_interface.h"
#include "platform/module/module.h"

namespace qx::render24::fixture {

// A device context whose colour band is width × height pixels of three 8-bit planes.
class TestBand {
public:
    TestBand(int width, int height, uint8_t fill = 0);
    ~TestBand();
    TestBand(const TestBand&) = delete;
    TestBand& operator=(const TestBand&) = delete;

    DeviceContext* dc() { return &dc_; }
    const BITMAP_DESC* desc() const { return band_.pDesc; }
    uint8_t& At(int plane, int row, int column);
    // The pixel as 0x00BBGGRR.
    uint32_t Pixel(int row, int column);
    // Every byte of the band, in memory order.
    std::vector<uint8_t> Bytes() const;
    void Randomize(uint32_t seed);

private:
    DeviceContext dc_{};
    BITMAP_OBJ band_;
};

// A bitmap the test owns, described as the engine describes bitmaps.
class TestBitmap {
public:
    TestBitmap(int width, int height, int planes, int bitsPerPixel);
    BITMAP_DESC* desc() { return &desc_; }
    uint8_t* Row(int row, int plane = 0);
    void Randomize(uint32_t seed);
    void SetBit(int row, int column, bool on);

private:
    std::vector<uint8_t> bits_;
    BITMAP_DESC desc_{};
};

// QELTAR24 loaded by absolute path from the driver directory, its table filled by
// RPGetCapabilities.
class Renderer {
public:
    explicit Renderer(const std::filesystem::path& driverDirectory);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    const RPCapabilities& table() const { return table_; }
    FARPROC Export(const char* name) const;

private:
    HMODULE module_ = nullptr;
    RPCapabilities table_{};
};

// Reproducible bytes for a test's inputs.
std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed);

} // namespace qx::render24::fixture
