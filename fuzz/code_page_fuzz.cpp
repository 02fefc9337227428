// 8-bit text from outside (files, settings, arguments) through the UTF-8 and 1252
// decoders: no crash, and what comes out is well-formed UTF-16 that survives a round trip.
#include "platform/win/code_page.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string wide = qx::Utf8ToUtf16(bytes);
    if (qx::Utf8ToUtf16(qx::Utf16ToUtf8(wide)) != wide)
        std::abort();
    const std::u16string western = qx::Cp1252ToUtf16(bytes);
    bool replaced = false;
    if (qx::Utf16ToCp1252(western, '?', &replaced) != bytes || replaced)
        std::abort();
    if (size > 0 && size < 4096) {
        std::u16string out(size, u'\0');
        if (MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(size), out.data(),
                                static_cast<int>(out.size())) != static_cast<int>(wide.size()))
            std::abort();
    }
    return 0;
}
