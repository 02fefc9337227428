#include "tools/qxprint/output/machine_folders.h"

#include <fcntl.h>

#include "platform/win/machine_root.h"
#include "platform/win/owned_descriptor.h"
#include "tools/qxprint/output/writable_folder.h"

namespace qx::print {
namespace {

constexpr char kOtherRoot[] = "set QX_ROOT to another directory";

// Judged as levels of the root already: a folder that cannot be opened, or a disk short of room,
// the job meets and tells.
void CheckMachineFolder(const char* below, const FolderUse& use)
{
    const std::filesystem::path folder = qx::MachineDirectory(below);
    const qx::OwnedDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (opened.Get() >= 0)
        RefuseKeepingFolder(opened.Get(), folder, use);
}

} // namespace

void CheckTemporaryFolder()
{
    CheckMachineFolder("temp", {"the job's temporary files", "the job removes them there once it is done with them",
                                kOtherRoot});
}

void CheckSpoolJobsFolder(const Port& port)
{
    if (port.kind != PortKind::Spool && port.kind != PortKind::StandardOutput)
        return;
    CheckMachineFolder("spool/jobs", {"the job", kPlacedByName, std::string("give --port a file, or ") + kOtherRoot});
}

} // namespace qx::print
