#pragma once
// Formatting in the manner of the system's wvsprintf, for both character widths: flags
// '-', '0' and '#', a width, a precision, the size prefixes 'h' and 'l' (long is 32 bits
// wide here, as on the system the driver set was written for) and the conversions
// d i u x X c s %. The output holds at most kFormatCapacity characters with its terminator.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "common/csstringops.h"

namespace qx::common {

inline constexpr size_t kFormatCapacity = 1024;

struct FormatSpec {
    bool left = false;
    bool zero = false;
    bool alternate = false;
    uint32_t width = 0;
    int32_t precision = -1;
    bool half = false;
    char type = 0;
};

template <class Ch>
class FormatSink {
public:
    explicit FormatSink(Ch* out) : out_(out) {}
    void Put(Ch c)
    {
        if (used_ + 1 < kFormatCapacity)
            out_[used_++] = c;
    }
    void Repeat(Ch c, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            Put(c);
    }
    int32_t Finish()
    {
        out_[used_] = Ch(0);
        return static_cast<int32_t>(used_);
    }

private:
    Ch* out_;
    size_t used_ = 0;
};

template <class Ch>
uint32_t ParseNumber(const Ch*& p)
{
    uint32_t value = 0;
    for (; IsDigitChar(*p); ++p) {
        if (value < kFormatCapacity)
            value = value * 10 + static_cast<uint32_t>(*p - Ch('0'));
    }
    return value;
}

// Reads the part of a conversion after '%'; returns the character after it.
template <class Ch>
const Ch* ParseSpec(const Ch* p, FormatSpec& spec)
{
    for (;; ++p) {
        if (*p == Ch('-'))
            spec.left = true;
        else if (*p == Ch('0'))
            spec.zero = true;
        else if (*p == Ch('#'))
            spec.alternate = true;
        else
            break;
    }
    spec.width = ParseNumber(p);
    if (*p == Ch('.')) {
        ++p;
        spec.precision = static_cast<int32_t>(ParseNumber(p));
    }
    if (*p == Ch('h') || *p == Ch('l')) {
        spec.half = *p == Ch('h');
        ++p;
    }
    spec.type = static_cast<Unit<Ch>>(*p) < 0x80 ? static_cast<char>(*p) : '?';
    return *p == Ch(0) ? p : p + 1;
}

// Sign or prefix, then zeros or spaces, then the digits, padded to the width.
template <class Ch>
void PutNumber(FormatSink<Ch>& sink, const FormatSpec& spec, const char* prefix, const char* digits, size_t count)
{
    const size_t prefixLength = Strlen(prefix);
    const size_t precision = spec.precision < 0 ? 1 : static_cast<size_t>(spec.precision);
    const size_t zeros = precision > count ? precision - count : 0;
    const size_t body = prefixLength + zeros + count;
    const size_t pad = spec.width > body ? spec.width - body : 0;
    const bool zeroPad = spec.zero && !spec.left && spec.precision < 0;
    if (!spec.left && !zeroPad)
        sink.Repeat(Ch(' '), pad);
    for (const char* c = prefix; *c != 0; ++c)
        sink.Put(Ch(*c));
    sink.Repeat(Ch('0'), zeros + (zeroPad ? pad : 0));
    for (size_t i = 0; i < count; ++i)
        sink.Put(Ch(digits[i]));
    if (spec.left)
        sink.Repeat(Ch(' '), pad);
}

template <class Ch>
void PutInteger(FormatSink<Ch>& sink, const FormatSpec& spec, uint32_t bits)
{
    const bool isSigned = spec.type == 'd' || spec.type == 'i';
    const int32_t signedValue = spec.half ? static_cast<int16_t>(bits) : static_cast<int32_t>(bits);
    uint32_t magnitude = spec.half && !isSigned ? static_cast<uint16_t>(bits) : bits;
    const char* prefix = "";
    if (isSigned && signedValue < 0) {
        prefix = "-";
        magnitude = 0u - static_cast<uint32_t>(signedValue);
    } else if (isSigned) {
        magnitude = static_cast<uint32_t>(signedValue);
    }
    const bool hex = spec.type == 'x' || spec.type == 'X';
    if (hex && spec.alternate && magnitude != 0)
        prefix = spec.type == 'x' ? "0x" : "0X";
    const char* alphabet = spec.type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    const uint32_t base = hex ? 16 : 10;
    char reversed[10];
    size_t count = 0;
    do {
        reversed[count++] = alphabet[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    char digits[10];
    for (size_t i = 0; i < count; ++i)
        digits[i] = reversed[count - 1 - i];
    PutNumber(sink, spec, prefix, digits, spec.precision == 0 && bits == 0 ? 0 : count);
}

template <class Ch>
void PutText(FormatSink<Ch>& sink, const FormatSpec& spec, const Ch* text)
{
    static constexpr Ch kNull[] = {Ch('('), Ch('n'), Ch('u'), Ch('l'), Ch('l'), Ch(')'), Ch(0)};
    if (text == nullptr)
        text = kNull;
    size_t length = Strlen(text);
    if (spec.precision >= 0 && length > static_cast<size_t>(spec.precision))
        length = static_cast<size_t>(spec.precision);
    const size_t pad = spec.width > length ? spec.width - length : 0;
    if (!spec.left)
        sink.Repeat(Ch(' '), pad);
    for (size_t i = 0; i < length; ++i)
        sink.Put(text[i]);
    if (spec.left)
        sink.Repeat(Ch(' '), pad);
}

// Returns the number of characters written before the terminator. `out` must hold
// kFormatCapacity characters, or as many as the result can need.
template <class Ch>
int32_t FormatV(Ch* out, const Ch* format, va_list args)
{
    if (out == nullptr)
        return 0;
    FormatSink<Ch> sink(out);
    for (const Ch* p = format; p != nullptr && *p != Ch(0);) {
        if (*p != Ch('%')) {
            sink.Put(*p++);
            continue;
        }
        FormatSpec spec;
        p = ParseSpec(p + 1, spec);
        switch (spec.type) {
        case 'd': case 'i': case 'u': case 'x': case 'X':
            PutInteger(sink, spec, va_arg(args, uint32_t));
            break;
        case 'c': {
            const Ch single[] = {static_cast<Ch>(va_arg(args, int)), Ch(0)};
            PutText(sink, spec, single);
            break;
        }
        case 's':
            PutText(sink, spec, va_arg(args, const Ch*));
            break;
        case 0:
            break;
        default:
            sink.Put(p[-1]);
            break;
        }
    }
    return sink.Finish();
}

} // namespace qx::common
