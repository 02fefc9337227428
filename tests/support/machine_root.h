#pragma once
// A fresh machine root (store, spool, temporary and lock directories) for one test process.
#include <filesystem>
#include <string>

#include "tests/support/private_folder.h"

namespace qx::test {

class ScopedMachineRoot {
public:
    ScopedMachineRoot();
    ~ScopedMachineRoot();
    ScopedMachineRoot(const ScopedMachineRoot&) = delete;
    ScopedMachineRoot& operator=(const ScopedMachineRoot&) = delete;
    const std::filesystem::path& path() const { return folder_.Path(); }

private:
    PrivateFolder folder_{"qxroot-"};
    std::string previous_;
    bool hadPrevious_ = false;
};

// The driver directory of the build (where lib<module>.so files are).
std::filesystem::path DriverDirectory();

} // namespace qx::test
