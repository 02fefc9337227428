#include "platform/module/modules_in_use.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/win/machine_root.h"

namespace qx::module {
namespace {

int OpenLock()
{
    const std::filesystem::path path = qx::MachineDirectory("locks") / "modules-in-use";
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int Lock(int fd, int operation)
{
    int locked;
    do {
        locked = ::flock(fd, operation);
    } while (locked != 0 && errno == EINTR);
    return locked;
}

// The descriptor whose shared lock this process holds; -1 before it holds one.
int& HeldLock()
{
    static int fd = -1;
    return fd;
}

std::mutex& HeldLockMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

void HoldModulesInUse()
{
    std::lock_guard guard(HeldLockMutex());
    if (HeldLock() >= 0)
        return;
    // A root not made yet holds no temporaries, and one that cannot be used none to keep safe:
    // the lock is taken by a later load, once the root is used. A load makes no root, so that
    // a program that uses none (qxprint --help) leaves none.
    if (!qx::MachineRootIsMade())
        return;
    const int fd = OpenLock();
    if (fd >= 0 && Lock(fd, LOCK_SH) != 0)
        ::close(fd);
    else
        HeldLock() = fd;
}

bool WhileNoModulesInUse(const std::function<void()>& sweep)
{
    std::lock_guard guard(HeldLockMutex());
    // A process that holds the lock itself (a module loaded as the program started) takes
    // it whole for a while, and then shares it again.
    const bool held = HeldLock() >= 0;
    const int fd = held ? HeldLock() : OpenLock();
    if (fd < 0)
        return false;
    const bool alone = Lock(fd, LOCK_EX | LOCK_NB) == 0;
    if (alone)
        sweep();
    if (held)
        Lock(fd, LOCK_SH);
    else
        ::close(fd);
    return alone;
}

} // namespace qx::module
