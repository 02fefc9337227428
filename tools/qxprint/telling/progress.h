#pragma once
// Page progress for a person watching: "page 3 of 12" on one line that each page rewrites,
// only on a terminal, and cleared when the pages are done or an interrupt ends the job, so
// that what is said next, or the shell's prompt, starts on a clean line; blank too while the
// job is stopped from the terminal (Ctrl-Z), and drawn again when it goes on.
#include <cstddef>
#include <cstdio>
#include <functional>

namespace qx::print {

class TerminalProgress {
public:
    // Shown on `out` when it is a terminal; otherwise the progress is silent.
    explicit TerminalProgress(FILE* out);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // Called before each page is drawn; shows it in place of the page before.
    std::function<void(size_t page, size_t pages)> Reporter();

private:
    FILE* out_ = nullptr;
    bool shown_ = false; // a page's line has been shown
};

} // namespace qx::print
