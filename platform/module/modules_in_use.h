#pragma once
// Whether any process of this machine root has a driver module loaded: while one has, the
// print road's temporaries (job files being written, swap files, page pictures) may be in
// use; when none has, every one left is a leftover of a process that ended before removing it.
#include <functional>

namespace qx::module {

// Taken by the first module a process loads once the machine root is there (a load makes no
// root), and held for the rest of its life.
void HoldModulesInUse();

// Runs `sweep` while no process of this machine root has a module loaded and none can load
// one; false, without running it, when one has.
bool WhileNoModulesInUse(const std::function<void()>& sweep);

} // namespace qx::module
