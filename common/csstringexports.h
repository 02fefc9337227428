/*
 * Turns the width-independent templates into plain exported functions, since templates themselves
 * cannot have C linkage. Each generated function forwards to its template and adds no checks, so
 * null and size handling is decided there. Formatting is the exception: it packs its variable
 * arguments into a va_list and passes them to the system function that the SystemFormat overloads
 * select by character type.
 */
#pragma once
// Defines one set of exported string functions over the shared routines: the CS set on
// 8-bit text, the CSi set on the internal characters. Included only by the two files that
// instantiate a set, so both builds come from the same routines.
#include <cstdarg>

#include "common/csstringops.h"
#include "platform/win/wsprintf.h"

namespace qx::common {

// The system's formatting function for each character width.
inline int32_t SystemFormat(char* d, const char* format, va_list args)
{
    // No size is passed on, so d needs room for 1024 characters with the terminator, however short
    // the text is expected to be.
    return wvsprintfA(d, format, args);
}

inline int32_t SystemFormat(char16_t* d, const char16_t* format, va_list args)
{
    // Here the format and the texts given for %s are 16-bit; the overload follows from the type of
    // d.
    return wvsprintfW(d, format, args);
}

} // namespace qx::common

// P is the name prefix and Ch the character type, so (CS, char) yields CSStrlen(const char*). The
// functions are ordinary definitions, not inline: expanding the same prefix twice in one program
// gives duplicate symbols. Keep line comments out of the body, because the trailing backslash
// would pull the next line into them. In Isalpha and Isalnum the conditional applies to the whole
// || expression, and Isalnum calls the Isalpha of its own set.
#define QX_CS_STRING_EXPORTS(P, Ch)                                                                \
    int32_t P##Sprintf(Ch* d, const Ch* format, ...)                                               \
    {                                                                                              \
        va_list args;                                                                              \
        va_start(args, format);                                                                    \
        const int32_t written = qx::common::SystemFormat(d, format, args);                         \
        va_end(args);                                                                              \
        return written;                                                                            \
    }                                                                                              \
    Ch* P##Strcpy(Ch* d, const Ch* s) { return qx::common::Strcpy(d, s); }                         \
    Ch* P##Strcat(Ch* d, const Ch* s) { return qx::common::Strcat(d, s); }                         \
    DWORD P##Strlen(const Ch* s) { return qx::common::Strlen(s); }                                 \
    Ch* P##Strncpy(Ch* d, const Ch* s, DWORD n) { return qx::common::Strncpy(d, s, n); }           \
    int32_t P##Strcmp(const Ch* a, const Ch* b) { return qx::common::Strcmp(a, b); }               \
    int32_t P##Strncmp(const Ch* a, const Ch* b, DWORD n) { return qx::common::Strncmp(a, b, n); } \
    int32_t P##Strcmpi(const Ch* a, const Ch* b) { return qx::common::Strcmpi(a, b); }             \
    int32_t P##Strncmpi(const Ch* a, const Ch* b, DWORD n) { return qx::common::Strncmpi(a, b, n); } \
    Ch* P##Strstr(const Ch* s, const Ch* t) { return qx::common::Strstr(s, t); }                   \
    Ch* P##Strchr(const Ch* s, Ch c) { return qx::common::Strchr(s, c); }                          \
    Ch* P##Strrchr(const Ch* s, Ch c) { return qx::common::Strrchr(s, c); }                        \
    Ch* P##Strtok(Ch* s, const Ch* delimiters) { return qx::common::Strtok(s, delimiters); }       \
    Ch* P##Inttotext(int32_t value, Ch* d) { return qx::common::Inttotext(value, d); }             \
    int32_t P##Texttoint(const Ch* s) { return qx::common::Texttoint(s); }                         \
    Ch P##Toupper(Ch c) { return qx::common::ToUpperChar(c); }                                     \
    Ch P##Tolower(Ch c) { return qx::common::ToLowerChar(c); }                                     \
    BOOL P##Islower(Ch c) { return qx::common::IsLowerChar(c) ? TRUE : FALSE; }                    \
    BOOL P##Isupper(Ch c) { return qx::common::IsUpperChar(c) ? TRUE : FALSE; }                    \
    BOOL P##Isalpha(Ch c) { return qx::common::IsUpperChar(c) || qx::common::IsLowerChar(c) ? TRUE : FALSE; } \
    BOOL P##Isalnum(Ch c) { return P##Isalpha(c) || qx::common::IsDigitChar(c) ? TRUE : FALSE; }
