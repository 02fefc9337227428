/*
 * Takes a test from a model and a sub id to plain numbers and strings. Table adds the sub id to
 * the model's base id and looks the sum up through FindResource, and ReadLE or ReadWide then
 * decodes the bytes. The spans point into kCapabilityResources itself, so nothing is copied.
 */
#pragma once
// Reads the generated capability resources back by raw offsets, independent of the records.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "capdb/data/capability_resources.h"
#include "inc/capability_records.h"

namespace qx::capdata::test {

struct Model {
    const char* name;
    WORD baseId;
};

inline constexpr Model kQx7 = {"QX7", 10300};
inline constexpr Model kQx5 = {"QX5", 10800};
inline constexpr Model kModels[] = {kQx7, kQx5};

inline constexpr WORD kBitmapType = 2;

inline const QxResourceEntry* FindResource(WORD type, WORD id)
{
    const auto entries = std::span(kCapabilityResources.entries, kCapabilityResources.entryCount);
    for (const QxResourceEntry& entry : entries) {
        // An entry counts only if both its type and its id are numeric, that is, their name
        // pointers are null.
        if (entry.type.name == nullptr && entry.type.id == type && entry.id.name == nullptr && entry.id.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

// The bytes of one capability table; empty when the resource is missing.
inline std::span<const uint8_t> Table(const Model& model, WORD subId)
{
    const QxResourceEntry* entry = FindResource(kCapResourceType, static_cast<WORD>(model.baseId + subId));
    return entry ? std::span(entry->data, entry->size) : std::span<const uint8_t>{};
}

inline uint64_t ReadLE(std::span<const uint8_t> bytes, size_t offset, size_t width)
{
    // On the empty span of a missing table every read of nonzero width ends here.
    if (offset + width > bytes.size()) {
        throw std::out_of_range("read past the end of a capability table");
    }
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) {
        // The byte is widened to 64 bits before the shift, because the eighth byte moves up by 56.
        value |= uint64_t{bytes[offset + i]} << (8 * i);
    }
    return value;
}

// A NUL-terminated wide string of at most `capacity` characters.
inline std::u16string ReadWide(std::span<const uint8_t> bytes, size_t offset, size_t capacity)
{
    std::u16string text;
    for (size_t i = 0; i < capacity; ++i) {
        const auto unit = static_cast<char16_t>(ReadLE(bytes, offset + 2 * i, 2));
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    return text;
}

} // namespace qx::capdata::test
