#pragma once
// Page progress for a person watching: "page 3 of 12" on its own line, only on a terminal.
#include <cstdio>
#include <functional>

namespace qx::print {

// Lines go to `out` when it is a terminal; otherwise the progress is silent.
std::function<void(size_t page, size_t pages)> TerminalProgress(FILE* out);

} // namespace qx::print
