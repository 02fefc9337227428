#pragma once
// Visitors that turn a native record into its stored little-endian image and back. Numbers
// and byte arrays are copied as they lie in memory (the host is little-endian); pointers are
// written as a 4-byte 0 and read back as null.
#include <bit>
#include <cstring>

#include "platform/win/types.h"

namespace qx::engine {

static_assert(std::endian::native == std::endian::little, "stored images are little-endian");

inline constexpr DWORD kImagePointerSize = 4;

class ImageWriter {
public:
    explicit ImageWriter(BYTE* image) : image_(image) {}

    template <class T>
    void Value(DWORD offset, const T& field)
    {
        std::memcpy(image_ + offset, &field, sizeof field);
    }
    template <class T>
    void Pointer(DWORD offset, const T&)
    {
        std::memset(image_ + offset, 0, kImagePointerSize);
    }

private:
    BYTE* image_;
};

class ImageReader {
public:
    explicit ImageReader(const BYTE* image) : image_(image) {}

    template <class T>
    void Value(DWORD offset, T& field)
    {
        std::memcpy(&field, image_ + offset, sizeof field);
    }
    template <class T>
    void Pointer(DWORD, T& field)
    {
        field = nullptr;
    }

private:
    const BYTE* image_;
};

} // namespace qx::engine
