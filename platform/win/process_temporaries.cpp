#include "platform/win/process_temporaries.h"

#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>

namespace qx {
namespace {

// One lock round making a file and keeping its name, and round removing it and forgetting
// it: no file is ever on disk without its name kept, nor its name gone while it is there.
struct Temporaries {
    std::mutex lock;
    // Each path with its folder's descriptor, or AT_FDCWD.
    std::map<std::string, int> paths;
};

// Never destroyed: threads may still make files as the process ends.
Temporaries& TheTemporaries()
{
    static Temporaries* temporaries = new Temporaries;
    return *temporaries;
}

} // namespace

std::string MakeTemporary(const std::function<std::string()>& make, int folder)
{
    Temporaries& temporaries = TheTemporaries();
    const std::lock_guard held(temporaries.lock);
    std::string path = make();
    if (!path.empty())
        temporaries.paths.emplace(path, folder);
    return path;
}

void EndTemporary(const std::string& path, const std::function<void()>& end)
{
    Temporaries& temporaries = TheTemporaries();
    const std::lock_guard held(temporaries.lock);
    end();
    temporaries.paths.erase(path);
}

void WithTemporariesHeld(const std::function<void()>& act)
{
    const std::lock_guard held(TheTemporaries().lock);
    act();
}

void RemoveTemporariesForGood()
{
    Temporaries& temporaries = TheTemporaries();
    // Taken and never given back.
    temporaries.lock.lock();
    for (const auto& [path, folder] : temporaries.paths) {
        if (folder == AT_FDCWD)
            ::unlink(path.c_str());
        else
            ::unlinkat(folder, std::filesystem::path(path).filename().c_str(), 0);
    }
    temporaries.paths.clear();
}

} // namespace qx
