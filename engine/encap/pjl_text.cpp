/*
 * Filters a job name byte by byte; the limit counts kept bytes, so dropped ones do not use up the
 * 40.
 */
#include "engine/encap/pjl_text.h"

namespace qx::encap {

std::string SafeJobName(std::string_view name)
{
    constexpr size_t kLimit = 40;
    std::string safe;
    for (const char c : name) {
        if (safe.size() == kLimit) {
            break;
        }
        const bool printable = c >= 0x20 && c < 0x7F;
        if (printable && c != '"' && c != ']' && c != '=') {
            safe.push_back(c);
        }
    }
    return safe;
}

} // namespace qx::encap
