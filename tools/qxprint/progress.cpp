/*
 * Gives back a callback that writes one line per page and flushes it, or an empty function, which
 * a caller must test for before calling.
 */
#include "tools/qxprint/progress.h"

#include <unistd.h>

namespace qx::print {

std::function<void(size_t page, size_t pages)> TerminalProgress(FILE* out)
{
    if (out == nullptr || ::isatty(::fileno(out)) != 1)
        return {};
    return [out](size_t page, size_t pages) {
        std::fprintf(out, "page %zu of %zu\n", page, pages);
        std::fflush(out);
    };
}

} // namespace qx::print
