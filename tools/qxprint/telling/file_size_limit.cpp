/*
 * Turns SIGXFSZ, whose default action ends the process, into a flag that is looked at when the
 * job's failure is told. The flag is never cleared, so one refused write marks the rest of the
 * run.
 */
#include "tools/qxprint/telling/file_size_limit.h"

#include <sys/resource.h>

#include <atomic>
#include <csignal>

namespace qx::print {
namespace {

std::atomic<bool> limitMet{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void NoteLimitMet(int)
{
    limitMet.store(true);
}

} // namespace

void NoteWritesPastFileSizeLimit()
{
    struct sigaction before {};
    // SA_SIGINFO is tested first because such a handler is not kept in sa_handler. An inherited
    // SIG_IGN is replaced too: writes would fail under it, but nothing would be noted.
    if (::sigaction(SIGXFSZ, nullptr, &before) != 0 || (before.sa_flags & SA_SIGINFO) != 0 ||
        (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN))
        return;
    struct sigaction noting {};
    noting.sa_handler = NoteLimitMet;
    sigemptyset(&noting.sa_mask);
    noting.sa_flags = SA_RESTART;
    ::sigaction(SIGXFSZ, &noting, nullptr);
}

std::optional<std::string> FileSizeLimitMet()
{
    if (!limitMet.load())
        return std::nullopt;
    rlimit limit{};
    const bool known = ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    return "the job stopped: a file it wrote reached the file-size limit of this shell (ulimit -f" +
           (known ? ": " + std::to_string(limit.rlim_cur) + " bytes" : std::string()) +
           "): raise the limit (ulimit -f unlimited) and print again";
}

} // namespace qx::print
