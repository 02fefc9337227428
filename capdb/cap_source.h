#pragma once
// Where the capability tables and model names come from: QELTAMON's own resources, or, for
// tests and the fuzz target, bytes handed in. Everything that reads the tables asks here.
#include <span>
#include <string>

#include "platform/win/types.h"

namespace qx::capdb {

class CapabilitySource {
public:
    virtual ~CapabilitySource() = default;
    // The bytes of the type-555 resource `id`; empty when there is none.
    virtual std::span<const BYTE> Table(WORD id) const = 0;
    // QELTAMON's own string `id`; empty when there is none.
    virtual std::u16string String(WORD id) const = 0;
};

const CapabilitySource& ActiveCapabilitySource();

// Replaces QELTAMON's resources for the whole process until called again with null.
void UseCapabilitySource(const CapabilitySource* source);

} // namespace qx::capdb
