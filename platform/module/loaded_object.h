#pragma once
// What the dynamic loader knows about the objects mapped into the process: which object
// holds an address, where it was loaded from and whether it is still loaded.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace qx::module {

struct LoadedObject {
    uintptr_t base = 0;
    std::filesystem::path path; // absolute
    bool mainProgram = false;
};

// The object that holds `address` (code or data), if any.
std::optional<LoadedObject> ObjectAt(const void* address);
// Only the load address of that object: cheaper, as it needs no path.
std::optional<uintptr_t> ObjectBaseAt(const void* address);
// The object a dlopen handle stands for.
std::optional<LoadedObject> ObjectOfHandle(void* dlHandle);
LoadedObject MainProgram();
bool IsLoaded(const std::filesystem::path& path);

} // namespace qx::module
