#pragma once
// The build-time resource tables of a module. Each module carries one or more tables,
// generated from readable sources, and registers them with the loader (see module.h);
// FindResource/LoadResource/LoadString then read them as Windows reads a module's resources.
#include <cstddef>
#include <cstdint>

// A resource type or name: a number (MAKEINTRESOURCE style) when `name` is null, else a string.
struct QxResourceName {
    uint16_t id;
    const char16_t* name;
};

struct QxResourceEntry {
    QxResourceName type;
    QxResourceName id;
    uint16_t language; // 0 = neutral, 1033 = English (United States)
    const unsigned char* data;
    uint32_t size;
};

struct QxStringEntry {
    uint16_t id;
    const char16_t* text;
};

struct QxResourceTable {
    const QxResourceEntry* entries;
    size_t entryCount;
    const QxStringEntry* strings;
    size_t stringCount;
};
