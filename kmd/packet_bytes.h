#pragma once
// Expected KM packets written out field by field, little-endian, in the order of their
// layouts.
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"

namespace kmdtest {

class Bytes {
public:
    Bytes& U8(BYTE value) { return Raw(&value, 1); }
    Bytes& U16(WORD value) { return Raw(&value, 2); }
    Bytes& U32(DWORD value) { return Raw(&value, 4); }
    Bytes& I32(LONG value) { return Raw(&value, 4); }
    Bytes& F32(FLOAT value) { return Raw(&value, 4); }
    Bytes& Rect(const RECTL& r) { return I32(r.left).I32(r.top).I32(r.right).I32(r.bottom); }
    Bytes& Point(const POINTL& p) { return I32(p.x).I32(p.y); }
    Bytes& Zeros(size_t count)
    {
        bytes_.insert(bytes_.end(), count, 0);
        return *this;
    }
    // The characters and a NUL.
    Bytes& Text(std::u16string_view text)
    {
        for (char16_t c : text)
            U16(c);
        return U16(0);
    }
    // The characters, padded with NULs to a field of `capacity` characters.
    Bytes& Text(std::u16string_view text, size_t capacity)
    {
        for (char16_t c : text.substr(0, capacity))
            U16(c);
        return Zeros((capacity - std::min(text.size(), capacity)) * 2);
    }
    // A check while writing out a record: the next field starts at `offset`.
    Bytes& At(size_t offset)
    {
        if (bytes_.size() != offset)
            throw std::logic_error("field at " + std::to_string(bytes_.size()) + ", expected " +
                                   std::to_string(offset));
        return *this;
    }
    Bytes& Append(const Bytes& more)
    {
        bytes_.insert(bytes_.end(), more.bytes_.begin(), more.bytes_.end());
        return *this;
    }
    Bytes& Append(const std::vector<BYTE>& more)
    {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        return *this;
    }
    // Sets bit 31 of the first word: the write completes its group.
    Bytes& Complete()
    {
        bytes_.at(3) |= 0x80;
        return *this;
    }

    const std::vector<BYTE>& Data() const { return bytes_; }
    size_t Size() const { return bytes_.size(); }
    operator const std::vector<BYTE>&() const { return bytes_; }

private:
    Bytes& Raw(const void* value, size_t size)
    {
        const auto* bytes = static_cast<const BYTE*>(value);
        bytes_.insert(bytes_.end(), bytes, bytes + size);
        return *this;
    }

    std::vector<BYTE> bytes_;
};

// "same", or the sizes and the first offset where the bytes differ, for readable failures.
inline std::string Compare(const std::vector<BYTE>& actual, const std::vector<BYTE>& expected)
{
    const size_t common = std::min(actual.size(), expected.size());
    size_t at = 0;
    while (at < common && actual[at] == expected[at])
        ++at;
    if (at == common && actual.size() == expected.size())
        return "same";
    std::string text = std::to_string(actual.size()) + " bytes against " + std::to_string(expected.size());
    if (at < common)
        text += ", first difference at " + std::to_string(at) + ": " + std::to_string(actual[at]) + " against " +
                std::to_string(expected[at]);
    return text;
}

} // namespace kmdtest
