#include "platform/spool/screen_terminal.h"

#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>
#include <string>

namespace qx::spool {
namespace {

// The system's device numbers of terminals.
constexpr unsigned kTerminalMajor = 4;        // virtual consoles below minor 64, serial lines from it
constexpr unsigned kFirstSerialMinor = 64;
constexpr unsigned kSystemTerminalMajor = 5;  // /dev/tty 0, /dev/console 1, /dev/ptmx 2
constexpr unsigned kControllingMinor = 0;
constexpr unsigned kNewPseudoTerminalMinor = 2;
constexpr unsigned kOldPseudoTerminalMajors[] = {2, 3};
constexpr unsigned kFirstPseudoTerminalMajor = 128; // masters 128-135, terminals 136-143
constexpr unsigned kLastPseudoTerminalMajor = 143;

// The controlling terminal's device, the seventh field of /proc/self/stat (0: none); the
// second, the program's name, is in parentheses and may hold anything but ends at the last.
std::optional<dev_t> ControllingTerminal()
{
    std::ifstream file("/proc/self/stat");
    std::string line;
    std::getline(file, line);
    const size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos)
        return std::nullopt;
    std::istringstream fields(line.substr(nameEnd + 1));
    std::string state;
    long long parent = 0;
    long long group = 0;
    long long session = 0;
    long long terminal = 0;
    if (!(fields >> state >> parent >> group >> session >> terminal) || terminal == 0)
        return std::nullopt;
    return static_cast<dev_t>(static_cast<unsigned int>(terminal));
}

} // namespace

bool IsScreenTerminal(dev_t device, bool onPseudoTerminals, std::optional<dev_t> controlling)
{
    if (onPseudoTerminals || device == controlling)
        return true;
    const unsigned majorNumber = major(device);
    const unsigned minorNumber = minor(device);
    if (majorNumber == kTerminalMajor)
        return minorNumber < kFirstSerialMinor;
    if (majorNumber == kSystemTerminalMajor)
        return minorNumber == kControllingMinor || minorNumber == kNewPseudoTerminalMinor;
    for (const unsigned old : kOldPseudoTerminalMajors)
        if (majorNumber == old)
            return true;
    return majorNumber >= kFirstPseudoTerminalMajor && majorNumber <= kLastPseudoTerminalMajor;
}

bool IsScreenTerminal(int descriptor)
{
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISCHR(info.st_mode))
        return false;
    dev_t device = info.st_rdev;
    // The terminal an open /dev/tty or /dev/console stands for, in the numbering of makedev.
    unsigned int standsFor = 0;
    if (::ioctl(descriptor, TIOCGDEV, &standsFor) == 0)
        device = static_cast<dev_t>(standsFor);
    struct statfs system {};
    const bool onPseudoTerminals = ::fstatfs(descriptor, &system) == 0 && system.f_type == DEVPTS_SUPER_MAGIC;
    return IsScreenTerminal(device, onPseudoTerminals, ControllingTerminal());
}

} // namespace qx::spool
