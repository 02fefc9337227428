#pragma once
// The fuzzer's bytes read as a stream of choices; past the end every byte reads as zero.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qx::fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Little-endian: the low byte first.
    uint16_t Word()
    {
        const uint8_t low = Byte();
        return static_cast<uint16_t>(low | Byte() << 8);
    }
    // Up to `count` bytes: fewer where the input ends.
    std::vector<uint8_t> Bytes(size_t count)
    {
        std::vector<uint8_t> bytes;
        while (count-- > 0 && !Empty())
            bytes.push_back(Byte());
        return bytes;
    }
    // A length byte, then that many UTF-16 characters of two bytes each.
    std::u16string Text()
    {
        std::u16string text;
        for (uint8_t n = Byte(); n > 0 && !Empty(); --n)
            text += static_cast<char16_t>(Word());
        return text;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

} // namespace qx::fuzz
