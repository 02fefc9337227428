/*
 * Formats printf-style text into a caller's buffer, which must have room for kWsprintfLimit
 * characters. The four entry points differ in character type and in how the arguments arrive, and
 * all of them run through FormatChecked, which refuses nulls and copies the argument list. Format
 * then walks the format string, parses each conversion into a Field, turns one argument into text
 * and pads it to the width. What comes out passes through BoundedOutput, which drops whatever does
 * not fit. The parsed Field decides which type is pulled from the list, so format and arguments
 * must agree.
 */
#include "platform/win/wsprintf.h"

#include "platform/win/code_page.h"
#include "platform/win/last_error.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <type_traits>

namespace {

constexpr size_t kMaxOutput = kWsprintfLimit - 1;

constexpr std::string_view kNumberConversions = "diuxX";
constexpr std::string_view kTextConversions = "cCsS";

bool IsOneOf(std::string_view set, char c)
{
    // Zero stands for "no usable conversion" in a Field and belongs to no set.
    return c != 0 && set.find(c) != std::string_view::npos;
}

// Wrapping the list lets it be passed by reference on platforms where va_list is an array type, so
// each helper's va_arg advances the same list.
struct Arguments {
    va_list list;
};

struct Field {
    bool left = false;
    bool zero = false;
    int width = 0;
    // -1 means that no precision was given. That differs from 0, which cuts a string to nothing
    // and prints the number 0 as nothing.
    int precision = -1;
    char size = 0;
    char conversion = 0;
};

template <class Char>
class BoundedOutput {
public:
    explicit BoundedOutput(Char* buffer) : buffer_(buffer) {}
    void Put(Char c)
    {
        // The count never passes kMaxOutput, so Finish has a place left for the terminator at
        // index 1023 or before.
        if (count_ < kMaxOutput)
            buffer_[count_++] = c;
    }
    void Put(std::basic_string_view<Char> text)
    {
        for (Char c : text)
            Put(c);
    }
    void Repeat(Char c, size_t n)
    {
        for (; n > 0 && count_ < kMaxOutput; --n)
            Put(c);
    }
    int Finish()
    {
        buffer_[count_] = Char(0);
        return static_cast<int>(count_);
    }

private:
    Char* buffer_;
    size_t count_ = 0;
};

template <class Char>
bool IsDigit(Char c)
{
    return c >= Char('0') && c <= Char('9');
}

// Widths beyond the output limit cannot show; capping keeps the parse overflow-free.
template <class Char>
int ParseNumber(const Char*& p)
{
    int value = 0;
    // The cap is applied after each digit: "99999" goes 9, 99, 999, 1024, 1024, and the product
    // stays far below the range of int.
    for (; IsDigit(*p); ++p)
        value = std::min(value * 10 + static_cast<int>(*p - Char('0')), kWsprintfLimit);
    return value;
}

template <class Char>
Field ParseField(const Char*& p)
{
    Field field;
    // Flags may come in any order and may repeat. In "%05d" the 0 is a flag and 5 the width, while
    // the 0 in "%10d" follows a digit and belongs to the width.
    for (;; ++p) {
        if (*p == Char('-'))
            field.left = true;
        else if (*p == Char('0'))
            field.zero = true;
        else
            break;
    }
    field.width = ParseNumber(p);
    // A point without digits reads as precision 0.
    if (*p == Char('.')) {
        ++p;
        field.precision = ParseNumber(p);
    }
    // Only one prefix is taken. In "%lld" the second l becomes the conversion, which is unknown,
    // so "%ll" is copied as text.
    if (*p == Char('h') || *p == Char('l'))
        field.size = static_cast<char>(*p++);
    // The range is checked before narrowing. Otherwise a wide character such as 0x0164 would lose
    // its high byte and pass for 'd' (0x64). The pointer stays on the conversion character, and
    // Format steps over it.
    const auto unit = static_cast<std::make_unsigned_t<Char>>(*p);
    if (unit > 0 && unit < 0x80)
        field.conversion = static_cast<char>(unit);
    return field;
}

// Whether a %c/%s style argument is wide, from the conversion's case and the size prefix.
template <class Char>
bool TakesWideArgument(const Field& field)
{
    if (field.size == 'l')
        return true;
    if (field.size == 'h')
        return false;
    const bool lowerCase = field.conversion == 'c' || field.conversion == 's';
    // The W form pairs lower case with wide, the A form pairs upper case with wide, so one
    // equality covers all four cases.
    return lowerCase == std::is_same_v<Char, char16_t>;
}

template <class Char>
std::basic_string<Char> FromWide(std::u16string_view text)
{
    if constexpr (std::is_same_v<Char, char16_t>)
        return std::u16string(text);
    else
        return qx::Utf16ToUtf8(text);
}

template <class Char>
std::basic_string<Char> FromNarrow(std::string_view text)
{
    if constexpr (std::is_same_v<Char, char>)
        return std::string(text);
    else
        return qx::Utf8ToUtf16(text);
}

template <class Char, class SourceChar>
std::basic_string<Char> StringArgument(const SourceChar* source, int precision)
{
    static constexpr SourceChar kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
    // The length is found by scanning for the terminator before the precision applies, so a string
    // needs one even when a precision is given.
    std::basic_string_view<SourceChar> text = source ? source : kNull;
    // The precision counts units of the source, before conversion. A cut falls back to a whole
    // character, so precision 1 on a two-byte character yields nothing.
    if (precision >= 0)
        text = text.substr(0, qx::WholeCharacterPrefixLength(text, static_cast<size_t>(precision)));
    if constexpr (std::is_same_v<SourceChar, char16_t>)
        return FromWide<Char>(text);
    else
        return FromNarrow<Char>(text);
}

template <class Char>
std::basic_string<Char> TextArgument(const Field& field, Arguments& args)
{
    const bool wide = TakesWideArgument<Char>(field);
    if (field.conversion == 'c' || field.conversion == 'C') {
        // Characters of either width are promoted to int when passed through "...", so int is the
        // type to read.
        const int value = va_arg(args.list, int);
        if (wide)
            return FromWide<Char>(std::u16string(1, static_cast<char16_t>(value)));
        return FromNarrow<Char>(std::string(1, static_cast<char>(value)));
    }
    if (wide)
        return StringArgument<Char>(va_arg(args.list, const char16_t*), field.precision);
    return StringArgument<Char>(va_arg(args.list, const char*), field.precision);
}

// Sign and digits of an integer argument; 'l' and no prefix are 32 bits, 'h' 16 bits.
std::string NumberDigits(const Field& field, Arguments& args, std::string& sign)
{
    long long value = 0;
    const bool isSigned = field.conversion == 'd' || field.conversion == 'i';
    if (isSigned) {
        const int raw = va_arg(args.list, int);
        // 'h' keeps the low 16 bits: 0x12345 becomes 0x2345, printed as 9029.
        value = field.size == 'h' ? static_cast<short>(raw) : raw;
    } else {
        const unsigned raw = va_arg(args.list, unsigned);
        value = field.size == 'h' ? static_cast<unsigned short>(raw) : raw;
    }
    if (value < 0) {
        sign.assign(1, '-');
        // The wider type makes this possible for the smallest int, whose positive counterpart does
        // not fit in 32 bits.
        value = -value;
    }
    char digits[24];
    const int base = field.conversion == 'x' || field.conversion == 'X' ? 16 : 10;
    // A 32-bit value needs at most ten digits. The result is not terminated, so the returned end
    // gives the length.
    const auto end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
    std::string text(digits, end);
    if (field.conversion == 'X')
        std::transform(text.begin(), text.end(), text.begin(), [](char c) { return c >= 'a' ? char(c - 32) : c; });
    if (field.precision == 0 && value == 0)
        text.clear();
    return text;
}

template <class Char>
std::basic_string<Char> NumberArgument(const Field& field, Arguments& args)
{
    std::string sign;
    std::string digits = NumberDigits(field, args, sign);
    // Precision counts digits without the sign: "%.3d" turns -5 into "-005".
    if (field.precision > 0 && digits.size() < static_cast<size_t>(field.precision))
        digits.insert(0, field.precision - digits.size(), '0');
    const size_t used = sign.size() + digits.size();
    // Zeros go between sign and digits: for "%05d" and -42, three places are used and two zeros
    // added, giving "-0042". A precision or '-' switches this off.
    if (field.zero && !field.left && field.precision < 0 && used < static_cast<size_t>(field.width))
        digits.insert(0, field.width - used, '0');
    const std::string text = sign + digits;
    return std::basic_string<Char>(text.begin(), text.end());
}

template <class Char>
void EmitPadded(BoundedOutput<Char>& out, const Field& field, const std::basic_string<Char>& body)
{
    const size_t pad = field.width > 0 && body.size() < static_cast<size_t>(field.width) ? field.width - body.size() : 0;
    // Numbers got their zeros in NumberArgument, where the sign could stay in front, so what is
    // left to pad here is spaces. Text has no sign and takes its zeros now.
    const bool zeroFill = field.zero && !field.left && !IsOneOf(kNumberConversions, field.conversion);
    const Char fill = zeroFill ? Char('0') : Char(' ');
    if (!field.left)
        out.Repeat(fill, pad);
    out.Put(std::basic_string_view<Char>(body));
    if (field.left)
        out.Repeat(Char(' '), pad);
}

template <class Char>
int Format(Char* buffer, const Char* format, Arguments& args)
{
    BoundedOutput<Char> out(buffer);
    for (const Char* p = format; *p;) {
        if (*p != Char('%')) {
            out.Put(*p++);
            continue;
        }
        const Char* start = p++;
        if (*p == Char('%')) {
            out.Put(*p++);
            continue;
        }
        const Field field = ParseField(p);
        const bool numeric = IsOneOf(kNumberConversions, field.conversion);
        if (!numeric && !IsOneOf(kTextConversions, field.conversion)) {
            // An unknown conversion is copied from its '%' on and consumes no argument. If the
            // format ends inside the field, the end stays on the terminator so that the loop stops
            // there.
            const Char* end = *p ? p + 1 : p;
            out.Put(std::basic_string_view<Char>(start, end - start));
            p = end;
            continue;
        }
        ++p;
        EmitPadded(out, field, numeric ? NumberArgument<Char>(field, args) : TextArgument<Char>(field, args));
    }
    return out.Finish();
}

template <class Char>
int FormatChecked(Char* buffer, const Char* format, va_list list)
{
    if (!buffer || !format) {
        if (buffer)
            buffer[0] = Char(0);
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Arguments args;
    // Working on a copy leaves the caller's list where it was; the copy needs its own va_end.
    va_copy(args.list, list);
    const int written = qx::CatchToLastError(-1, [&] { return Format(buffer, format, args); });
    va_end(args.list);
    // Format returns a count of zero or more, so a negative value can only mean failure. The
    // buffer may then hold unterminated partial text and is emptied.
    if (written < 0)
        buffer[0] = Char(0);
    return std::max(written, 0);
}

} // namespace

extern "C" int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args)
{
    return FormatChecked(buffer, format, args);
}

extern "C" int wsprintfW(LPWSTR buffer, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = FormatChecked(buffer, format, args);
    va_end(args);
    return written;
}

extern "C" int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args)
{
    return FormatChecked(buffer, format, args);
}

extern "C" int wsprintfA(LPSTR buffer, LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = FormatChecked(buffer, format, args);
    va_end(args);
    return written;
}
