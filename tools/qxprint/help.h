#pragma once
// The help: how to use the host, and what each model offers, which its driver tells of a
// printer in the spooler.
#include <ostream>

namespace qx::print {

// Says the help on `out`, or why it cannot on `err` in one line; returns the status. The
// printers it asks are installed in a machine root of the help's own, a new folder in the
// temporary directory that is gone again when the help has been said: the help makes and
// sweeps nothing in the person's machine root, and is said where that root cannot be used.
int SayHelp(std::ostream& out, std::ostream& err);

} // namespace qx::print
