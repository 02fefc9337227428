#include "tools/qxprint/output/write_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/win/put_in_place.h"
#include "platform/win/shared_folder.h"

namespace qx::print {
namespace {

std::function<void()> probeHook;

void WhileMade()
{
    if (probeHook)
        probeHook();
}

} // namespace

void SetWriteProbeHookForTests(std::function<void()> hook)
{
    probeHook = std::move(hook);
}

int WriteProbe(int folder)
{
    // Unlinkable too (O_EXCL): nothing can give it a name.
    const int fd = qx::OpenNamelessFile(folder, O_WRONLY | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        WhileMade();
        ::close(fd);
        return 0;
    }
    // A file system that has no files without a name, or a system older than them.
    if (errno == EOPNOTSUPP || errno == EISDIR)
        return NamedWriteProbe(folder);
    return errno;
}

int NamedWriteProbe(int folder)
{
    std::string name = ".qx-job0-XXXXXX.tmp";
    const int fd = qx::CreateUniqueFile(folder, name, 4, 0600);
    if (fd < 0)
        return errno;
    WhileMade();
    ::close(fd);
    ::unlinkat(folder, name.c_str(), 0);
    return 0;
}

} // namespace qx::print
