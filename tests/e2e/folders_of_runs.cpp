#include "tests/e2e/folders_of_runs.h"

#include "tests/support/held_folder.h"

namespace qx::e2e {

namespace fs = std::filesystem;

fs::path MakeFolderOfThisRun(const fs::path& in, const std::string& prefix)
{
    // The hold stays open to the process's end, as the folder is kept to it.
    return test::MakeHeldFolder(in, prefix + "-").path;
}

void SweepFoldersOfEndedRuns(const fs::path& in, const std::string& prefix)
{
    test::SweepFoldersLetGo(in, prefix + "-");
}

} // namespace qx::e2e
