// Terminals that would show a job on a screen are told from the lines to a printer.
#include "platform/spool/screen_terminal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <optional>

namespace qx::spool {
namespace {

// By the system's device numbers: a serial line, a USB one among them, is a printer's port
// unless it is the process's own terminal.
TEST(ScreenTerminal, TerminalsOnAScreenAreToldFromPrinterLines)
{
    const dev_t firstSerial = makedev(4, 64);
    const struct {
        const char* what;
        dev_t device;
        bool onPseudoTerminals;
        std::optional<dev_t> controlling;
        bool screen;
    } cases[] = {
        {"a serial line, /dev/ttyS0", firstSerial, false, std::nullopt, false},
        {"another serial line, while the process has a terminal", makedev(4, 69), false, makedev(136, 2), false},
        {"a USB serial adapter, /dev/ttyUSB0", makedev(188, 0), false, std::nullopt, false},
        {"a USB modem line, /dev/ttyACM0", makedev(166, 0), false, std::nullopt, false},
        {"a USB printer, /dev/usb/lp0", makedev(180, 0), false, std::nullopt, false},
        {"/dev/null", makedev(1, 3), false, std::nullopt, false},
        {"the console, standing for no terminal known", makedev(5, 1), false, std::nullopt, false},
        {"a pseudo-terminal, /dev/pts/3", makedev(136, 3), true, std::nullopt, true},
        {"a pseudo-terminal by its number alone", makedev(139, 7), false, std::nullopt, true},
        {"an old pseudo-terminal, /dev/ttyp0", makedev(3, 0), false, std::nullopt, true},
        {"the pseudo-terminal maker, /dev/ptmx", makedev(5, 2), false, std::nullopt, true},
        {"the controlling terminal by its own name, /dev/tty", makedev(5, 0), false, std::nullopt, true},
        {"a virtual console, /dev/tty2", makedev(4, 2), false, std::nullopt, true},
        {"a serial line that is the process's own terminal", firstSerial, false, firstSerial, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsScreenTerminal(c.device, c.onPseudoTerminals, c.controlling), c.screen) << c.what;
}

// By a descriptor, open or only found (O_PATH): a pseudo-terminal is one, /dev/null is not.
TEST(ScreenTerminal, APseudoTerminalIsToldByItsDescriptor)
{
    int controller = -1;
    int terminal = -1;
    ASSERT_EQ(::openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(IsScreenTerminal(terminal));
    const int found = ::open(::ttyname(terminal), O_PATH | O_CLOEXEC);
    EXPECT_TRUE(IsScreenTerminal(found));
    ::close(found);
    ::close(terminal);
    ::close(controller);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    EXPECT_FALSE(IsScreenTerminal(null));
    ::close(null);
}

} // namespace
} // namespace qx::spool
