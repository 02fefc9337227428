#include "tools/qxprint/telling/progress.h"

#include <unistd.h>

#include <string>

#include "tools/qxprint/output/job_temporaries.h"

namespace qx::print {

TerminalProgress::TerminalProgress(FILE* out)
    : out_(out != nullptr && ::isatty(::fileno(out)) == 1 ? out : nullptr)
{
}

// Spaces over what was shown, rather than a terminal's erasing sequence: any terminal takes
// them.
TerminalProgress::~TerminalProgress()
{
    if (out_ == nullptr || !shown_)
        return;
    std::fflush(out_);
    ShowOnTerminal(::fileno(out_), "");
}

std::function<void(size_t page, size_t pages)> TerminalProgress::Reporter()
{
    if (out_ == nullptr)
        return {};
    return [this](size_t page, size_t pages) {
        // What the stream holds goes before the line, which is written past it.
        std::fflush(out_);
        ShowOnTerminal(::fileno(out_), "page " + std::to_string(page) + " of " + std::to_string(pages));
        shown_ = true;
    };
}

} // namespace qx::print
