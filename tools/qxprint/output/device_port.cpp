#include "tools/qxprint/output/device_port.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>

#include "tools/qxprint/output/output_places.h"
#include "tools/qxprint/output/refused_path.h"

namespace qx::print {
namespace {

constexpr char kCheckPrinter[] = "check that the printer is plugged in and switched on, and that this is the name the "
                                 "system gives it (a USB printer's is in /dev/usb)";

// The system's device file system: devtmpfs, or whatever file system is mounted at /dev itself
// (a container's). One mounted below it (/dev/shm, /dev/pts) is a file system of its own.
bool IsDeviceFileSystem(dev_t device)
{
    std::ifstream mounts("/proc/self/mountinfo");
    const std::string number = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    for (std::string line; std::getline(mounts, line);) {
        // "24 28 0:6 / /dev rw,relatime - devtmpfs devtmpfs rw,...": the mount point fifth, the
        // file system's type after the dash.
        std::istringstream fields(line);
        std::string id, parent, mounted, root, mountPoint;
        fields >> id >> parent >> mounted >> root >> mountPoint;
        if (mounted != number)
            continue;
        const size_t dash = line.find(" - ");
        std::string type;
        if (dash != std::string::npos)
            std::istringstream(line.substr(dash + 3)) >> type;
        if (mountPoint == "/dev" || type == "devtmpfs")
            return true;
    }
    return false;
}

// The file system the name ends on: the entry's own, or, where it is missing, the one of the
// folder the walk reached last.
std::optional<dev_t> FileSystemOf(const qx::spool::PortTarget& followed)
{
    if (followed.judged)
        return followed.judged->st_dev;
    struct stat folder {};
    if (followed.folder.Get() < 0 || ::fstat(followed.folder.Get(), &folder) != 0)
        return std::nullopt;
    return folder.st_dev;
}

} // namespace

void RefuseFileAmongDevices(const qx::spool::PortTarget& followed)
{
    const auto& judged = followed.judged;
    if (judged && !S_ISREG(judged->st_mode) && !S_ISDIR(judged->st_mode))
        return;
    const std::optional<dev_t> fileSystem = FileSystemOf(followed);
    if (!fileSystem || !IsDeviceFileSystem(*fileSystem))
        return;
    const std::string port = Quoted(followed.path);
    if (!judged)
        throw OutputError("no printer is attached at " + port +
                          ": the system has no device of that name, and the job makes no file among its devices: " +
                          kCheckPrinter + "; or " + kPortElsewhere);
    if (S_ISDIR(judged->st_mode))
        throw OutputError("the port " + port +
                          " is a folder of the system's devices, where the job makes no file: give --port the "
                          "printer's device (such as \"/dev/usb/lp0\"), or another place");
    throw OutputError("the port " + port +
                      " is a file among the system's devices, not a printer's device, and the job replaces no file "
                      "there: remove it if an earlier job left it, and " +
                      kCheckPrinter + "; or " + kPortElsewhere);
}

std::string NoPrinterAnswers(const std::filesystem::path& port)
{
    return "no printer answers at " + Quoted(port) +
           ": the device is there, but nothing is attached to it, or its driver is not loaded: " + kCheckPrinter +
           "; or " + kPortElsewhere;
}

} // namespace qx::print
