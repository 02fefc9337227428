/*
 * Supplies the tests with a colour band on its own device context, source bitmaps in plain memory,
 * the loaded module and repeatable random bytes. Band and bitmap store the planes of a row one
 * after the other, so both address a byte by row, then plane, then column.
 */
#include "render24/render24_fixture.h"

#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

#include "common/csmemcollection.h"

namespace qx::render24::fixture {

TestBand::TestBand(int width, int height, uint8_t fill)
{
    dc_.pMemA = new CSMemCollection();
    dc_.pMemBitmaps = new CSMemCollection();
    // Starts as a failure, so a status that Create left unset would also throw.
    int32_t status = -1;
    band_.Create(&dc_, static_cast<WORD>(width), static_cast<WORD>(height), 3, 8, 0, &status, fill, 1);
    if (status != 0)
        throw std::runtime_error("cannot make the test band");
    dc_.pColourBand = &band_;
}

TestBand::~TestBand()
{
    // The band was created through this context, so it is freed while the context's managers still
    // exist.
    band_.Free();
    delete dc_.pMemA;
    delete dc_.pMemBitmaps;
}

uint8_t& TestBand::At(int plane, int row, int column)
{
    const BITMAP_DESC& desc = *band_.pDesc;
    return desc.bmBits[(size_t(row) * 3 + plane) * desc.bmWidthBytes + column];
}

uint32_t TestBand::Pixel(int row, int column)
{
    return At(0, row, column) | uint32_t{At(1, row, column)} << 8 | uint32_t{At(2, row, column)} << 16;
}

std::vector<uint8_t> TestBand::Bytes() const
{
    const BITMAP_DESC& desc = *band_.pDesc;
    // Covers whole rows with any padding, so comparisons also catch writes beyond the visible
    // columns.
    return {desc.bmBits, desc.bmBits + size_t{3} * desc.dwPlaneSize};
}

void TestBand::Randomize(uint32_t seed)
{
    const std::vector<uint8_t> bytes = RandomBytes(size_t{3} * band_.pDesc->dwPlaneSize, seed);
    std::memcpy(band_.pDesc->bmBits, bytes.data(), bytes.size());
}

TestBitmap::TestBitmap(int width, int height, int planes, int bitsPerPixel)
{
    // Rows are rounded up to 4 bytes: 10 pixels of 8 bits give (80 + 31) / 32 * 4 = 12.
    const int rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    bits_.assign(size_t(rowBytes) * planes * height, 0);
    desc_.bmWidth = static_cast<WORD>(width);
    desc_.bmHeight = static_cast<WORD>(height);
    desc_.bmWidthBytes = static_cast<WORD>(rowBytes);
    desc_.bmPlanes = static_cast<BYTE>(planes);
    desc_.bmBitsPixel = static_cast<BYTE>(bitsPerPixel);
    desc_.bmBits = bits_.data();
    desc_.dwPlaneSize = DWORD(rowBytes) * height;
}

uint8_t* TestBitmap::Row(int row, int plane)
{
    return bits_.data() + (size_t(row) * desc_.bmPlanes + plane) * desc_.bmWidthBytes;
}

void TestBitmap::Randomize(uint32_t seed)
{
    bits_ = RandomBytes(bits_.size(), seed);
    // The assignment may replace the vector's buffer, so the descriptor has to be pointed at it
    // again.
    desc_.bmBits = bits_.data();
}

void TestBitmap::SetBit(int row, int column, bool on)
{
    uint8_t& byte = Row(row)[column / 8];
    // The leftmost pixel is the highest bit: column 3 is 0x10.
    const auto bit = static_cast<uint8_t>(0x80 >> (column % 8));
    byte = static_cast<uint8_t>(on ? byte | bit : byte & ~bit);
}

Renderer::Renderer(const std::filesystem::path& driverDirectory)
{
    const std::string path = (driverDirectory / "libqeltar24.so").string();
    // Widens the path one char at a time, which is right for ASCII paths only.
    const std::u16string wide(path.begin(), path.end());
    module_ = LoadLibraryW(wide.c_str());
    if (module_ == nullptr)
        throw std::runtime_error("cannot load libqeltar24.so");
    auto get = reinterpret_cast<RPGetCapabilitiesFn>(GetProcAddress(module_, "RPGetCapabilities"));
    // The export must return the very table it was given, as well as fill it.
    if (get == nullptr || get(&table_) != &table_)
        throw std::runtime_error("QELTAR24 gives no capabilities");
}

Renderer::~Renderer()
{
    FreeLibrary(module_);
}

FARPROC Renderer::Export(const char* name) const
{
    return GetProcAddress(module_, name);
}

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed)
{
    // The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes in
    // each run.
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(random());
    return bytes;
}

} // namespace qx::render24::fixture
