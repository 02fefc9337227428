#pragma once
// The service record of a printer's model: which variant of each service sequence runs.
#include "platform/win/types.h"

#include <string>

namespace qx::services {

inline constexpr DWORD kCalibrationOffered = 0x10;

struct ServiceRecord {
    DWORD words[20] = {};
    DWORD Features() const { return words[0]; }
    DWORD AlignmentKind() const { return words[14]; }
    DWORD CleaningKind() const { return words[15]; }
    DWORD TestPageKind() const { return words[16]; }
};
static_assert(sizeof(ServiceRecord) == 80);

struct ModelLookup {
    bool printerRead = false; // the printer was opened and its driver's record read
    ServiceRecord record;     // zero when no record was found
    std::string modelName;    // the driver name, or the first supported printer name
};

// Opens the printer by name and reads the service record of its driver; when the printer
// cannot be opened or read, the record of the first supported printer name instead.
ModelLookup LookUpModel(const char* printer);

} // namespace qx::services
