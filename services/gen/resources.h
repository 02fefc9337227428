#pragma once
// The resources of the printer-services module and the readers that make them of their
// readable sources.
#include <filesystem>
#include <string>
#include <vector>

#include "services/gen/source_text.h"

namespace qx::svcgen {

inline constexpr uint16_t kBitmapType = 2;
inline constexpr uint16_t kDialogType = 5;
inline constexpr uint16_t kModelRecordType = 555;
inline constexpr uint16_t kJobType = 2830;

struct Resource {
    uint16_t type = 0;
    uint16_t id = 0;
    Bytes data;
};

struct StringResource {
    uint16_t id = 0;
    std::string text; // UTF-8
};

// "<id> <quoted text>" lines.
std::vector<StringResource> ReadStrings(const std::filesystem::path& file);
// "model", "directory", "events" and "service" lines (see the file's own description).
std::vector<Resource> ReadModelRecords(const std::filesystem::path& file);
// "@dialog <id>" followed by the template's lines.
std::vector<Resource> ReadDialogs(const std::filesystem::path& file);
// "@bitmap <id> <width> <height>" followed by drawing lines.
std::vector<Resource> ReadBitmaps(const std::filesystem::path& file);
// "@job <id>" followed by the job's steps.
std::vector<Resource> ReadJobs(const std::filesystem::path& file);

// The C++ source of the module's resource table.
std::string ResourceSource(const std::vector<Resource>& resources, const std::vector<StringResource>& strings);

} // namespace qx::svcgen
