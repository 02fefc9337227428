// Preloaded into the print host by a test: handles SIGPROF from before the host's own code
// runs, as a sampling profiler does, and says so on standard error at each sample.
#include <unistd.h>

#include <csignal>

namespace {

void Sample(int, siginfo_t*, void*)
{
    static constexpr char kSaid[] = "profiler: sampled\n";
    (void)::write(STDERR_FILENO, kSaid, sizeof kSaid - 1);
}

[[gnu::constructor]] void StartSampling()
{
    struct sigaction action {};
    action.sa_sigaction = Sample;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPROF, &action, nullptr);
}

} // namespace
