#pragma once
// A program built here as another user runs it. A clone in a folder only its owner may enter
// (as root's home is) keeps the build from every other user: a run as nobody would end before
// it started, the loader unable to open the program's libraries, or the sanitizers' runtime its
// suppressions file.
#include <filesystem>
#include <string>

#include "tests/e2e/host_process.h"

namespace qx::e2e {

// What another user runs for a program: its path and the settings the run needs besides, or,
// where there is none, why not.
struct ProgramForOthers {
    std::string path;
    Environment environment;
    std::string whyNot;
};

// The program at `built`, which loads its modules from the driver folder beside its own (as the
// build lays them out), as a run as nobody reaches it: where the test runs as root and nobody
// may not reach the program, a module or a sanitizer's suppressions file, a copy of them all
// that the test process makes once, in a folder of its own under the temporary folder, and
// removes as it ends (or, killed outright, the next test process to make one does); else the
// program itself. A copy is taken only where no other user may change what is copied.
const ProgramForOthers& ForOthers(const std::filesystem::path& built);

// Makes the launch a run as nobody (Launch::asNobody) of what ForOthers gives for `built`: that
// in place of `built` wherever the launch names it, with the settings it needs.
void AsNobody(Launch& launch, const std::filesystem::path& built);

} // namespace qx::e2e
