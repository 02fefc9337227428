/*
 * The writer appends raw values with no tags or lengths, so a reader must ask for the same types
 * and sizes in the same order. The reader keeps one position, which moves only when a read
 * succeeds. Neither class converts byte order: fields have the layout of the machine that runs the
 * code.
 */
#pragma once
// Little-endian fields of the front-end spool file, written one by one into a byte buffer and
// read back with every read checked against what is there.
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/win/types.h"

namespace ddi {

class ByteWriter {
public:
    template <class T>
    ByteWriter& Put(const T& value)
    {
        // A pointer's value would mean nothing once read back.
        static_assert(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>);
        const auto* bytes = reinterpret_cast<const BYTE*>(&value);
        bytes_.insert(bytes_.end(), bytes, bytes + sizeof(T));
        return *this;
    }
    ByteWriter& Put(std::span<const BYTE> bytes)
    {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    const std::vector<BYTE>& Bytes() const { return bytes_; }

private:
    std::vector<BYTE> bytes_;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const BYTE> bytes) : bytes_(bytes) {}

    template <class T>
    bool Get(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>);
        // The position never passes the end, so this subtraction cannot wrap, whereas adding a
        // huge count to the position could.
        if (bytes_.size() - at_ < sizeof(T))
            return false;
        // Fields may lie at unaligned offsets, so the value is copied out rather than read through
        // a cast pointer.
        std::memcpy(&value, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    // The result views the reader's source, which must outlive it. With 6 bytes left, Take(8)
    // returns an empty span and moves nothing; Take(0) is also empty.
    std::span<const BYTE> Take(size_t count)
    {
        if (bytes_.size() - at_ < count)
            return {};
        const std::span<const BYTE> taken = bytes_.subspan(at_, count);
        at_ += count;
        return taken;
    }

private:
    std::span<const BYTE> bytes_;
    size_t at_ = 0;
};

} // namespace ddi
