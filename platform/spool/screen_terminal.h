#pragma once
// A terminal that shows what is written to it on a screen (the process's controlling
// terminal, a pseudo-terminal, a virtual console) is no printer's port: a job there pours
// printer bytes onto the screen. A serial line, a terminal to the system too, is a port.
#include <sys/types.h>

#include <optional>

namespace qx::spool {

// Whether the character device `device` is such a terminal. `onPseudoTerminals`: whether it
// lies on the system's file system of pseudo-terminals; `controlling`: the device of this
// process's controlling terminal, when it has one.
bool IsScreenTerminal(dev_t device, bool onPseudoTerminals, std::optional<dev_t> controlling);

// Whether the descriptor (open, or O_PATH) is one of such a terminal. A name that stands for
// another terminal (/dev/tty, /dev/console) is judged as that terminal where the descriptor
// is open.
bool IsScreenTerminal(int descriptor);

} // namespace qx::spool
