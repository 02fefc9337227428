#pragma once
// 8-bit string helpers of the imaging code. Copies are bounded by the destination's size
// and always terminated.
#include <cstddef>
#include <string>

// Formats with the system's wsprintf rules (at most 1023 characters).
std::string PlatSprintf(const char* format, ...);
size_t PlatStrLen(const char* text);
// Copies as much of the source as fits; returns the destination.
char* PlatStrCpy(char* destination, size_t size, const char* source);
// Appends as much of the source as fits; returns the destination.
char* PlatStrCat(char* destination, size_t size, const char* source);
// The first occurrence of `part` in `text`, or null.
const char* PlatStrStr(const char* text, const char* part);
