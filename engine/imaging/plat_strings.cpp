/*
 * Formats, measures, copies, joins and searches 8-bit strings; a null source counts as empty, and
 * a null argument to the search finds nothing.
 */
#include "engine/imaging/plat_strings.h"

#include "platform/win/wsprintf.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

std::string PlatSprintf(const char* format, ...)
{
    char buffer[kWsprintfLimit];
    va_list args;
    va_start(args, format);
    // A zero or negative length gives an empty string, and the buffer is then not read.
    const int length = wvsprintfA(buffer, format, args);
    va_end(args);
    return std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

size_t PlatStrLen(const char* text)
{
    return text != nullptr ? std::strlen(text) : 0;
}

char* PlatStrCpy(char* destination, size_t size, const char* source)
{
    if (size == 0)
        return destination;
    // One byte is kept for the terminator: size 4 and source "abcdef" copy "abc". The early return
    // above keeps size - 1 from wrapping.
    const size_t length = std::min(PlatStrLen(source), size - 1);
    if (length > 0)
        std::memcpy(destination, source, length);
    destination[length] = '\0';
    return destination;
}

char* PlatStrCat(char* destination, size_t size, const char* source)
{
    // A destination with no terminator within size gives used == size and is left unchanged.
    const size_t used = strnlen(destination, size);
    if (used < size)
        PlatStrCpy(destination + used, size - used, source);
    return destination;
}

const char* PlatStrStr(const char* text, const char* part)
{
    return text != nullptr && part != nullptr ? std::strstr(text, part) : nullptr;
}
