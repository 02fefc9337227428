#pragma once
// A program built here as another user runs it. A clone in a folder only its owner may enter
// (as root's home is) keeps the build from every other user: a run as nobody would end before
// it started, the loader unable to open the program's libraries.
#include <filesystem>
#include <string>

namespace qx::e2e {

// What another user runs for a program: its path, or, where there is none, why not.
struct ProgramForOthers {
    std::string path;
    std::string whyNot;
};

// The program at `built`, which loads its modules from the driver folder beside its own (as the
// build lays them out), as a run with Launch::asNobody reaches it: where the test runs as root
// and nobody may not reach the program or a module, a copy of both that the test process makes
// once, in a folder of its own under the temporary folder, and removes as it ends; else the
// program itself.
const ProgramForOthers& ForOthers(const std::filesystem::path& built);

} // namespace qx::e2e
