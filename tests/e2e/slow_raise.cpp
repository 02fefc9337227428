// Preloaded into the print host by a test: a process ending on an interrupt raises the signal
// only once a swap file is in the machine root's temporary folder again (one made after the
// interrupt removed the temporaries), or after half a second, while its other threads go on.
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace {

bool HasSwapFile(const std::string& folder)
{
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(directory))
        found = found || std::string(entry->d_name).ends_with(".TMP");
    ::closedir(directory);
    return found;
}

} // namespace

extern "C" int raise(int signal)
{
    static const auto next = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "raise"));
    const char* root = std::getenv("QX_ROOT");
    if ((signal == SIGINT || signal == SIGTERM) && root != nullptr)
        for (int waited = 0; waited < 500 && !HasSwapFile(std::string(root) + "/temp"); ++waited)
            ::usleep(1000);
    return next(signal);
}
