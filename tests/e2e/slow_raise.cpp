// Preloaded into the print host by a test: a process ending on an interrupt raises the signal
// only after a pause, while its other threads go on, as a loaded machine may make it.
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>

extern "C" int raise(int signal)
{
    static const auto next = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "raise"));
    if (signal == SIGINT || signal == SIGTERM)
        ::usleep(300000);
    return next(signal);
}
