#pragma once
// String functions. The CS names take 8-bit text; the CSi names take the library's internal
// characters: UTF-16 in the default build, 8-bit in the printer-services build
// (QX_CS_ANSI), where each CSi function is the same routine as its CS twin.
// Strings are NUL-terminated; case and character classes follow ASCII.
#include "platform/win/types.h"

#if defined(QX_CS_ANSI)
using CSiChar = char;
#else
using CSiChar = char16_t;
#endif

extern "C" {

// Formats through the system's formatting function into d, which holds up to 1024
// characters with the terminator; returns the count written.
int32_t CSSprintf(char* d, const char* format, ...);
char* CSStrcpy(char* d, const char* s);
char* CSStrcat(char* d, const char* s);
DWORD CSStrlen(const char* s);
// Bounded copy: n is the destination's size with the terminator; the result is always terminated.
char* CSStrncpy(char* d, const char* s, DWORD n);
// -1, 0 or 1, compared unsigned.
int32_t CSStrcmp(const char* a, const char* b);
int32_t CSStrncmp(const char* a, const char* b, DWORD n);
int32_t CSStrcmpi(const char* a, const char* b);
int32_t CSStrncmpi(const char* a, const char* b, DWORD n);
char* CSStrstr(const char* s, const char* t);
char* CSStrchr(const char* s, char c);
char* CSStrrchr(const char* s, char c);
char* CSStrtok(char* s, const char* delimiters);
char* CSInttotext(int32_t value, char* d);
int32_t CSTexttoint(const char* s);
char CSToupper(char c);
char CSTolower(char c);
BOOL CSIslower(char c);
BOOL CSIsupper(char c);
BOOL CSIsalpha(char c);
BOOL CSIsalnum(char c);

int32_t CSiSprintf(CSiChar* d, const CSiChar* format, ...);
CSiChar* CSiStrcpy(CSiChar* d, const CSiChar* s);
CSiChar* CSiStrcat(CSiChar* d, const CSiChar* s);
DWORD CSiStrlen(const CSiChar* s);
CSiChar* CSiStrncpy(CSiChar* d, const CSiChar* s, DWORD n);
int32_t CSiStrcmp(const CSiChar* a, const CSiChar* b);
int32_t CSiStrncmp(const CSiChar* a, const CSiChar* b, DWORD n);
int32_t CSiStrcmpi(const CSiChar* a, const CSiChar* b);
int32_t CSiStrncmpi(const CSiChar* a, const CSiChar* b, DWORD n);
CSiChar* CSiStrstr(const CSiChar* s, const CSiChar* t);
CSiChar* CSiStrchr(const CSiChar* s, CSiChar c);
CSiChar* CSiStrrchr(const CSiChar* s, CSiChar c);
CSiChar* CSiStrtok(CSiChar* s, const CSiChar* delimiters);
CSiChar* CSiInttotext(int32_t value, CSiChar* d);
int32_t CSiTexttoint(const CSiChar* s);
CSiChar CSiToupper(CSiChar c);
CSiChar CSiTolower(CSiChar c);
BOOL CSiIslower(CSiChar c);
BOOL CSiIsupper(CSiChar c);
BOOL CSiIsalpha(CSiChar c);
BOOL CSiIsalnum(CSiChar c);

// 8-bit text to internal characters, with the terminator; non-zero (nothing copied) when
// either pointer is null.
int32_t CSChar2iChar(CSiChar* d, const char* s);
// The same into a destination of n characters with the terminator; always terminated.
int32_t CSChar2iCharL(CSiChar* d, const char* s, DWORD n);
// Internal characters to 8-bit text, one byte per character; returns d.
char* CSiChar2Char(char* d, const CSiChar* s);

}
