#pragma once
// What a test process killed outright leaves behind: a folder made by a child that is then
// killed with SIGKILL, so that nothing of its own removes it.
#include <filesystem>
#include <functional>

namespace qx::e2e {

// The folder `make` made in a forked child, killed outright as soon as it is made; empty (and
// the case failed) where the child made none.
std::filesystem::path MadeByAKilledProcess(const std::function<std::filesystem::path()>& make);

} // namespace qx::e2e
