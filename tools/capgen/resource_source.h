#pragma once
// Writes the C++ source of the capability resource table (platform/module/resource_table.h).
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/capgen/model_resources.h"

namespace qx::capgen {

struct ModelResources {
    WORD baseId;
    std::u16string_view modelName; // string resource numbered baseId
    std::vector<TableResource> tables;
};

// Every model's tables (type 555, id base + sub id), its name string, and the printer
// picture as its bitmap resource (base + 9), all in language 1033.
std::string ResourceSource(std::span<const ModelResources> models, const Bytes& picture);

} // namespace qx::capgen
