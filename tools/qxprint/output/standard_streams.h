#pragma once
// The standard streams as the host finds them.
#include <chrono>

namespace qx::print {

// Whether standard output is open for writing.
bool StandardOutputWritable();

// Whether standard output is a socket: a connection to a printer on the network, say.
bool StandardOutputIsSocket();

// What standard input brings: nothing (a terminal, /dev/null, an empty or closed input, a
// pipe whose writer ended without writing), data (a file with bytes left, a pipe or socket
// with bytes waiting), or nothing yet from a pipe or socket still open after the wait, which
// is never longer than `wait`.
enum class StandardInput { Nothing, Data, Quiet };
StandardInput WhatStandardInputBrings(std::chrono::milliseconds wait);

} // namespace qx::print
