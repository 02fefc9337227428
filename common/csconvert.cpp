#include "common/csconvert.h"

namespace qx::common {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

int DecodeUtf8(const char* s, char32_t& codePoint)
{
    const auto lead = static_cast<unsigned char>(s[0]);
    codePoint = kReplacement;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    struct Form {
        unsigned char mask, marker, payload;
        int length;
        char32_t smallest;
    };
    static constexpr Form kForms[] = {{0xE0, 0xC0, 0x1F, 2, 0x80}, {0xF0, 0xE0, 0x0F, 3, 0x800}, {0xF8, 0xF0, 0x07, 4, 0x10000}};
    const Form* form = nullptr;
    for (const Form& candidate : kForms) {
        if ((lead & candidate.mask) == candidate.marker)
            form = &candidate;
    }
    if (form == nullptr)
        return 1;
    const int length = form->length;
    const char32_t smallest = form->smallest;
    char32_t value = lead & form->payload;
    for (int i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(s[i]);
        if (!IsContinuation(byte))
            return i;
        value = (value << 6) | (byte & 0x3F);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (value >= smallest && value <= 0x10FFFF && !surrogate)
        codePoint = value;
    return length;
}

} // namespace qx::common
