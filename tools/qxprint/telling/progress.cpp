#include "tools/qxprint/telling/progress.h"

#include <unistd.h>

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
    if (out_ == nullptr || shown_ == 0)
        return;
    ShowOnTerminal(::fileno(out_), [&] {
        std::fprintf(out_, "\r%*s\r", shown_, "");
        std::fflush(out_);
        return size_t{0};
    });
}

std::function<void(size_t page, size_t pages)> TerminalProgress::Reporter()
{
    if (out_ == nullptr)
        return {};
    // A page's line is never shorter than the one before it, which it covers whole.
    return [this](size_t page, size_t pages) {
        ShowOnTerminal(::fileno(out_), [&] {
            const int written = std::fprintf(out_, "\rpage %zu of %zu", page, pages);
            if (written > 1)
                shown_ = written - 1;
            std::fflush(out_);
            return static_cast<size_t>(shown_);
        });
    };
}

} // namespace qx::print
