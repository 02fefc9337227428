// The monitor is started from an argument vector with its program's absolute path, never
// through a command line a shell or the Windows rules would split: a printer or port name
// can then change no argument but its own. Names holding a quote are refused all the same,
// since the monitor reads "-d port,name" back as one quoted argument.
#include "ui/driverui/job/status_monitor.h"

#include <string>
#include <vector>

#include "common/c32/cstoolbox.h"
#include "common/c32/percis.h"
#include "inc/vp_cap.h"
#include "platform/shell/process.h"
#include "platform/win/atom.h"
#include "platform/win/wide_string.h"

namespace {

constexpr DWORD kUIFlagNoStatusMonitor = 0x2000000;
constexpr DWORD kToolboxPathChars = 256;

bool ShowStatusWanted(PerMachine& store, VPCapabilities& caps)
{
    DWORD flags = 0;
    caps.GetUIFlags(&flags);
    const WORD fallback = (flags & kUIFlagNoStatusMonitor) != 0 ? 0 : 1;
    return store.RetrieveOrStoreWord(u"ShowStatus", fallback) != 0;
}

std::vector<std::u16string> MonitorArguments(const std::u16string& program, std::u16string_view port,
                                             std::u16string_view name)
{
    const ATOM portAtom = GlobalAddAtomW(std::u16string(port).c_str());
    const ATOM nameAtom = GlobalAddAtomW(std::u16string(name).c_str());
    std::u16string target;
    if (portAtom != 0 && nameAtom != 0) {
        const std::string numbers = "-da " + std::to_string(portAtom) + "," + std::to_string(nameAtom);
        target.assign(numbers.begin(), numbers.end());
    } else {
        target = u"-d " + std::u16string(port) + u"," + std::u16string(name);
    }
    return {program, target, u"-i", u"-j"};
}

} // namespace

int StartStatusMonitor(const WCHAR* printerName, const WCHAR* port)
{
    const std::u16string_view name = qx::View(printerName);
    const std::u16string_view portName = qx::View(port);
    if (name.find(u'"') != std::u16string_view::npos || portName.find(u'"') != std::u16string_view::npos)
        return 0;
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    VPCapabilities* caps = nullptr;
    if (error != PerPrinterOK || VPCapabilities::VPCapGetPointer(caps, printerName, port) < 0 || caps == nullptr)
        return 0;
    if (!ShowStatusWanted(store, *caps) || !IsToolboxInstalled())
        return 0;
    WCHAR program[kToolboxPathChars] = {};
    if (!GetToolboxExecutable(program, kToolboxPathChars) || program[0] != u'/')
        return 0;
    const auto arguments = MonitorArguments(program, portName, name);
    return qx::shell::StartProcess(arguments, qx::shell::Wait::No, nullptr) == ERROR_SUCCESS ? 1 : 0;
}
