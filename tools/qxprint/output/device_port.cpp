#include "tools/qxprint/output/device_port.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>

#include "tools/qxprint/output/output_places.h"
#include "tools/qxprint/output/refused_path.h"

namespace qx::print {
namespace {

constexpr char kCheckPrinter[] = "check that the printer is plugged in and switched on, and that this is the name the "
                                 "system gives it (a USB printer's is in /dev/usb)";

// Where a name ends: the file system (its device number) and the mount it was reached through.
struct Mounted {
    std::string device; // "0:6", as the mount table has it
    std::optional<uint64_t> mount;
};

std::string DeviceOf(const struct statx& info)
{
    return std::to_string(info.stx_dev_major) + ":" + std::to_string(info.stx_dev_minor);
}

Mounted MountedOf(const struct statx& info)
{
    Mounted mounted{DeviceOf(info), std::nullopt};
    if ((info.stx_mask & STATX_MNT_ID) != 0)
        mounted.mount = info.stx_mnt_id;
    return mounted;
}

// The entry the name ends at, or, where it is missing, the folder the walk reached last.
std::optional<Mounted> MountedAt(const qx::spool::PortTarget& followed)
{
    struct statx info {};
    const bool missing = !followed.judged;
    const char* name = missing ? "" : followed.entry.c_str();
    const int how = missing ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW;
    if (followed.folder.Get() < 0 || ::statx(followed.folder.Get(), name, how, STATX_MNT_ID, &info) != 0)
        return std::nullopt;
    return MountedOf(info);
}

// The mount at /dev, where /dev is a mount of its own: the root of a mount as the system says,
// or, where it says nothing of that, a file system other than the root folder's.
std::optional<Mounted> DevicesMount()
{
    struct statx devices {};
    if (::statx(AT_FDCWD, "/dev", 0, STATX_MNT_ID, &devices) != 0)
        return std::nullopt;
    if ((devices.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
        if ((devices.stx_attributes & STATX_ATTR_MOUNT_ROOT) == 0)
            return std::nullopt;
    } else {
        struct statx root {};
        if (::statx(AT_FDCWD, "/", 0, 0, &root) != 0 || DeviceOf(root) == DeviceOf(devices))
            return std::nullopt;
    }
    return MountedOf(devices);
}

// Where the mount table cannot be read (a /proc hidden): the name is among the devices when it
// was reached through the mount at /dev itself, known by its id or, where the system gives
// none, by its file system's device. A file system mounted below it is still another.
bool IsDevicesMount(const Mounted& mounted)
{
    const std::optional<Mounted> devices = DevicesMount();
    if (!devices)
        return false;
    if (mounted.mount && devices->mount)
        return *mounted.mount == *devices->mount;
    return mounted.device == devices->device;
}

// The system's device file system: devtmpfs wherever it is mounted, or the mount at /dev itself
// whatever its type (a container's tmpfs). One mounted below it (/dev/shm, /dev/pts) is a file
// system of its own, and a folder of another file system is judged by the mount it was reached
// through, not by a mount of the same file system at /dev.
bool IsDeviceFileSystem(const Mounted& mounted)
{
    std::ifstream mounts("/proc/self/mountinfo");
    bool read = false;
    for (std::string line; std::getline(mounts, line); read = true) {
        // "24 28 0:6 / /dev rw,relatime - devtmpfs devtmpfs rw,...": the mount's id first, its
        // file system's device third, where it is mounted fifth, the file system's type after
        // the dash.
        std::istringstream fields(line);
        uint64_t id = 0;
        std::string parent, device, root, mountPoint;
        fields >> id >> parent >> device >> root >> mountPoint;
        const size_t dash = line.find(" - ");
        std::string type;
        if (dash != std::string::npos)
            std::istringstream(line.substr(dash + 3)) >> type;
        if ((device == mounted.device && type == "devtmpfs") || (mounted.mount == id && mountPoint == "/dev"))
            return true;
    }
    return !read && IsDevicesMount(mounted);
}

} // namespace

void RefuseFileAmongDevices(const qx::spool::PortTarget& followed)
{
    const auto& judged = followed.judged;
    if (judged && !S_ISREG(judged->st_mode) && !S_ISDIR(judged->st_mode))
        return;
    const std::optional<Mounted> mounted = MountedAt(followed);
    if (!mounted || !IsDeviceFileSystem(*mounted))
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
