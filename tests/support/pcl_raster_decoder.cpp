// Decoding follows the meaning of each command byte; it shares nothing with the encoders,
// so an encoder fault cannot hide behind the same fault here.
#include "tests/support/pcl_raster_decoder.h"

#include <algorithm>
#include <string>

namespace qx::test {
namespace {

class CommandReader {
public:
    explicit CommandReader(std::span<const uint8_t> data) : data_(data) {}

    bool AtEnd() const { return next_ == data_.size(); }

    uint8_t Byte()
    {
        if (AtEnd())
            throw RasterDecodeError("command cut short at byte " + std::to_string(next_));
        return data_[next_++];
    }

    std::span<const uint8_t> Bytes(size_t count)
    {
        if (count > data_.size() - next_)
            throw RasterDecodeError("command cut short at byte " + std::to_string(data_.size()));
        const auto bytes = data_.subspan(next_, count);
        next_ += count;
        return bytes;
    }

    // A field at its maximum goes on in bytes that are added to it; a byte of 255 says
    // another byte follows.
    size_t Extended(size_t field, size_t fieldMax)
    {
        if (field != fieldMax)
            return field;
        for (uint8_t more = 255; more == 255; field += more)
            more = Byte();
        return field;
    }

private:
    std::span<const uint8_t> data_;
    size_t next_ = 0;
};

class RowWriter {
public:
    explicit RowWriter(std::span<uint8_t> row) : row_(row) {}

    void Skip(size_t count) { cursor_ += Room(count); }

    void Put(std::span<const uint8_t> bytes)
    {
        Room(bytes.size());
        std::copy(bytes.begin(), bytes.end(), row_.begin() + static_cast<std::ptrdiff_t>(cursor_));
        cursor_ += bytes.size();
    }

    void Repeat(uint8_t value, size_t count)
    {
        Room(count);
        std::fill_n(row_.begin() + static_cast<std::ptrdiff_t>(cursor_), count, value);
        cursor_ += count;
    }

private:
    size_t Room(size_t count) const
    {
        if (count > row_.size() - cursor_)
            throw RasterDecodeError("data past the end of the " + std::to_string(row_.size()) + "-byte row");
        return count;
    }

    std::span<uint8_t> row_;
    size_t cursor_ = 0;
};

// Method 2 replaces the whole row; what the data leaves out is zero.
void DecodePackBits(CommandReader& in, RowWriter& out)
{
    while (!in.AtEnd()) {
        const auto control = static_cast<int8_t>(in.Byte());
        if (control == -128)
            throw RasterDecodeError("undefined PackBits control byte 0x80");
        if (control >= 0) {
            out.Put(in.Bytes(static_cast<size_t>(control) + 1));
            continue;
        }
        const uint8_t value = in.Byte();
        out.Repeat(value, static_cast<size_t>(1 - control));
    }
}

// Method 3: bits 7-5 are count - 1, bits 4-0 the bytes kept from the seed before the
// replacement bytes (31 goes on in extension bytes).
void DecodeDeltaRow(CommandReader& in, RowWriter& out)
{
    while (!in.AtEnd()) {
        const uint8_t control = in.Byte();
        const size_t count = (control >> 5) + 1;
        out.Skip(in.Extended(control & 0x1F, 31));
        out.Put(in.Bytes(count));
    }
}

// Method 9, bit 7 set: repeat, bits 6-5 the offset (3 goes on), bits 4-0 count - 2 (31
// goes on), then the byte. Bit 7 clear: literal, bits 6-3 the offset (15 goes on), bits
// 2-0 count - 1 (7 goes on), then the bytes. Offset extensions come before count ones.
void DecodeReplacementDeltaRow(CommandReader& in, RowWriter& out)
{
    while (!in.AtEnd()) {
        const uint8_t control = in.Byte();
        if (control & 0x80) {
            out.Skip(in.Extended((control >> 5) & 0x03, 3));
            const size_t count = in.Extended(control & 0x1F, 31) + 2;
            out.Repeat(in.Byte(), count);
        } else {
            out.Skip(in.Extended((control >> 3) & 0x0F, 15));
            out.Put(in.Bytes(in.Extended(control & 0x07, 7) + 1));
        }
    }
}

} // namespace

void ApplyRasterRow(int method, std::span<const uint8_t> data, std::span<uint8_t> row)
{
    if (method != 2 && method != 3 && method != 9)
        throw RasterDecodeError("unknown compression method " + std::to_string(method));
    CommandReader in(data);
    if (method == 2)
        std::fill(row.begin(), row.end(), 0);
    RowWriter out(row);
    if (method == 2)
        DecodePackBits(in, out);
    else if (method == 3)
        DecodeDeltaRow(in, out);
    else
        DecodeReplacementDeltaRow(in, out);
}

std::vector<uint8_t> DecodeRasterRow(int method, std::span<const uint8_t> data, std::span<const uint8_t> seed)
{
    std::vector<uint8_t> row(seed.begin(), seed.end());
    ApplyRasterRow(method, data, row);
    return row;
}

} // namespace qx::test
