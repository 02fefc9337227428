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
    return c != 0 && set.find(c) != std::string_view::npos;
}

struct Arguments {
    va_list list;
};

struct Spec {
    bool left = false;
    bool zero = false;
    int width = 0;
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
    for (; IsDigit(*p); ++p)
        value = std::min(value * 10 + static_cast<int>(*p - Char('0')), kWsprintfLimit);
    return value;
}

template <class Char>
Spec ParseSpec(const Char*& p)
{
    Spec spec;
    for (;; ++p) {
        if (*p == Char('-'))
            spec.left = true;
        else if (*p == Char('0'))
            spec.zero = true;
        else
            break;
    }
    spec.width = ParseNumber(p);
    if (*p == Char('.')) {
        ++p;
        spec.precision = ParseNumber(p);
    }
    if (*p == Char('h') || *p == Char('l'))
        spec.size = static_cast<char>(*p++);
    const auto unit = static_cast<std::make_unsigned_t<Char>>(*p);
    if (unit > 0 && unit < 0x80)
        spec.conversion = static_cast<char>(unit);
    return spec;
}

// Whether a %c/%s style argument is wide, from the conversion's case and the size prefix.
template <class Char>
bool TakesWideArgument(const Spec& spec)
{
    if (spec.size == 'l')
        return true;
    if (spec.size == 'h')
        return false;
    const bool lowerCase = spec.conversion == 'c' || spec.conversion == 's';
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
    std::basic_string_view<SourceChar> text = source ? source : kNull;
    if (precision >= 0)
        text = text.substr(0, qx::WholeCharacterPrefixLength(text, static_cast<size_t>(precision)));
    if constexpr (std::is_same_v<SourceChar, char16_t>)
        return FromWide<Char>(text);
    else
        return FromNarrow<Char>(text);
}

template <class Char>
std::basic_string<Char> TextArgument(const Spec& spec, Arguments& args)
{
    const bool wide = TakesWideArgument<Char>(spec);
    if (spec.conversion == 'c' || spec.conversion == 'C') {
        const int value = va_arg(args.list, int);
        if (wide)
            return FromWide<Char>(std::u16string(1, static_cast<char16_t>(value)));
        return FromNarrow<Char>(std::string(1, static_cast<char>(value)));
    }
    if (wide)
        return StringArgument<Char>(va_arg(args.list, const char16_t*), spec.precision);
    return StringArgument<Char>(va_arg(args.list, const char*), spec.precision);
}

// Sign and digits of an integer argument; 'l' and no prefix are 32 bits, 'h' 16 bits.
std::string NumberDigits(const Spec& spec, Arguments& args, std::string& sign)
{
    long long value = 0;
    const bool isSigned = spec.conversion == 'd' || spec.conversion == 'i';
    if (isSigned) {
        const int raw = va_arg(args.list, int);
        value = spec.size == 'h' ? static_cast<short>(raw) : raw;
    } else {
        const unsigned raw = va_arg(args.list, unsigned);
        value = spec.size == 'h' ? static_cast<unsigned short>(raw) : raw;
    }
    if (value < 0) {
        sign.assign(1, '-');
        value = -value;
    }
    char digits[24];
    const int base = spec.conversion == 'x' || spec.conversion == 'X' ? 16 : 10;
    const auto end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
    std::string text(digits, end);
    if (spec.conversion == 'X')
        std::transform(text.begin(), text.end(), text.begin(), [](char c) { return c >= 'a' ? char(c - 32) : c; });
    if (spec.precision == 0 && value == 0)
        text.clear();
    return text;
}

template <class Char>
std::basic_string<Char> NumberArgument(const Spec& spec, Arguments& args)
{
    std::string sign;
    std::string digits = NumberDigits(spec, args, sign);
    if (spec.precision > 0 && digits.size() < static_cast<size_t>(spec.precision))
        digits.insert(0, spec.precision - digits.size(), '0');
    const size_t used = sign.size() + digits.size();
    if (spec.zero && !spec.left && spec.precision < 0 && used < static_cast<size_t>(spec.width))
        digits.insert(0, spec.width - used, '0');
    const std::string text = sign + digits;
    return std::basic_string<Char>(text.begin(), text.end());
}

template <class Char>
void EmitPadded(BoundedOutput<Char>& out, const Spec& spec, const std::basic_string<Char>& body)
{
    const size_t pad = spec.width > 0 && body.size() < static_cast<size_t>(spec.width) ? spec.width - body.size() : 0;
    const bool zeroFill = spec.zero && !spec.left && !IsOneOf(kNumberConversions, spec.conversion);
    const Char fill = zeroFill ? Char('0') : Char(' ');
    if (!spec.left)
        out.Repeat(fill, pad);
    out.Put(std::basic_string_view<Char>(body));
    if (spec.left)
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
        const Spec spec = ParseSpec(p);
        const bool numeric = IsOneOf(kNumberConversions, spec.conversion);
        if (!numeric && !IsOneOf(kTextConversions, spec.conversion)) {
            const Char* end = *p ? p + 1 : p;
            out.Put(std::basic_string_view<Char>(start, end - start));
            p = end;
            continue;
        }
        ++p;
        EmitPadded(out, spec, numeric ? NumberArgument<Char>(spec, args) : TextArgument<Char>(spec, args));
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
    va_copy(args.list, list);
    const int written = qx::CatchToLastError(-1, [&] { return Format(buffer, format, args); });
    va_end(args.list);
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
