/*
 * Gives a mutex two layers: a claim among the threads of this process, kept under mutex_, and a
 * flock on a lock file against other processes. Acquire wins the claim first, then locks the file
 * with mutex_ let go; Release unlocks the file and then drops the claim. ForName finds or makes
 * the one object per name through a registry of weak pointers, so the object and its descriptor go
 * when the last user lets go.
 */
#include "platform/sync/named_mutex.h"

#include "platform/sync/thread.h"
#include "platform/win/handle_table.h"
#include "platform/win/last_error.h"
#include "platform/win/machine_root.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr size_t kMaxFileName = 255;
constexpr auto kFirstPause = std::chrono::milliseconds(1);
constexpr auto kLongestPause = std::chrono::milliseconds(10);

bool IsPlain(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// One object per name and process. Entries made before a fork belong to the parent:
// a child never shares them (their lock file descriptors are the parent's).
struct Registry {
    std::mutex mutex;
    // Weak, so the registry keeps no mutex alive; an expired entry stays until its name is asked
    // for again and is then overwritten.
    std::map<std::u16string, std::weak_ptr<qx::NamedMutex>> byName;
    pid_t process = 0;
};

Registry& TheRegistry()
{
    // Built on first use, so it is ready even for modules that create mutexes while they load.
    static Registry registry;
    return registry;
}

int OpenLockFile(const std::string& fileName, bool create)
{
    const std::filesystem::path path = qx::MachineDirectory("locks") / fileName;
    // O_CLOEXEC keeps the descriptor, and with it the lock, from passing to a program started by
    // exec. O_NOFOLLOW makes the open fail if the lock file's name is a symbolic link.
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        SetLastError(qx::WinErrorFromErrno(errno));
    return fd;
}

std::shared_ptr<qx::NamedMutex> MakeNamed(std::u16string_view name, bool create)
{
    const std::string fileName = qx::LockFileName(name);
    if (fileName.empty()) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    // A machine root not made yet: the lock file is made once the mutex is first taken, so that
    // a program that never takes it (qxprint --help, whose modules make theirs as they load)
    // makes no root.
    if (create && !qx::MachineRootIsMade())
        return std::make_shared<qx::NamedMutex>(-1, fileName);
    const int fd = OpenLockFile(fileName, create);
    if (fd < 0)
        return nullptr;
    return std::make_shared<qx::NamedMutex>(fd);
}

} // namespace

namespace qx {

std::string LockFileName(std::u16string_view mutexName)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "mutex-";
    for (char16_t c : mutexName) {
        if (IsPlain(c)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        out.push_back('_');
        // Highest digit first: "/" is 0x002f and gives "_002f".
        for (int shift = 12; shift >= 0; shift -= 4)
            out.push_back(kHex[(c >> shift) & 0xF]);
    }
    // An empty result means too long: 49 escaped units make 6 + 245 = 251 characters and fit, 50
    // make 256 and do not.
    return out.size() <= kMaxFileName ? out : std::string();
}

NamedMutex::~NamedMutex()
{
    if (lockFile_ >= 0)
        ::close(lockFile_);
}

DWORD NamedMutex::Acquire(DWORD timeoutMs)
{
    const DWORD self = GetCurrentThreadId();
    // An empty deadline means wait for ever. It is fixed once at the start, so time spent waiting
    // for threads here also counts against the wait for other processes.
    const Deadline deadline =
        timeoutMs == INFINITE ? Deadline()
                              : std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(mutex_);
    if (owner_ == self) {
        ++recursion_;
        return WAIT_OBJECT_0;
    }
    const auto unclaimed = [this] { return !claimed_; };
    // The condition is tested before any sleep, so a timeout of 0 still takes a free mutex.
    if (!deadline)
        released_.wait(lock, unclaimed);
    else if (!released_.wait_until(lock, *deadline, unclaimed))
        return WAIT_TIMEOUT;
    // The claim shuts out the other threads while mutex_ is open during the file wait, which may
    // be long. owner_ is still unset, so a Release in that time is refused.
    claimed_ = true;
    lock.unlock();
    const DWORD result = LockFile(deadline);
    lock.lock();
    if (result != WAIT_OBJECT_0) {
        // The claim must be given back and a waiter woken, or the threads of this process would
        // wait on a mutex nobody owns.
        claimed_ = false;
        released_.notify_one();
        return result;
    }
    owner_ = self;
    recursion_ = 1;
    return WAIT_OBJECT_0;
}

bool NamedMutex::Release()
{
    std::lock_guard lock(mutex_);
    if (owner_ != GetCurrentThreadId())
        return false;
    if (--recursion_ > 0)
        return true;
    // Done before mutex_ is let go: the next owner here uses the same descriptor, and a late
    // unlock would drop the lock it had just taken.
    if (lockFile_ >= 0)
        ::flock(lockFile_, LOCK_UN);
    owner_ = 0;
    claimed_ = false;
    released_.notify_one();
    return true;
}

// Only the claiming thread gets here, so at most one thread of the process polls or
// blocks on the lock file at a time.
DWORD NamedMutex::LockFile(const Deadline& deadline)
{
    // The file was put off at creation. Once it is open the name is cleared, and later calls go
    // straight to flock; if opening fails the name stays, so the next Acquire tries again.
    if (lockFile_ < 0 && !fileLater_.empty()) {
        lockFile_ = OpenLockFile(fileLater_, true);
        if (lockFile_ < 0)
            return WAIT_FAILED;
        fileLater_.clear();
    }
    // An unnamed mutex has no file, and the claim already made is enough.
    if (lockFile_ < 0)
        return WAIT_OBJECT_0;
    auto pause = kFirstPause;
    for (;;) {
        // flock has no timeout of its own, so a wait with a deadline polls without blocking and an
        // endless one blocks in the call.
        if (::flock(lockFile_, deadline ? LOCK_EX | LOCK_NB : LOCK_EX) == 0)
            return WAIT_OBJECT_0;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            SetLastError(WinErrorFromErrno(errno));
            return WAIT_FAILED;
        }
        const auto now = std::chrono::steady_clock::now();
        // Tested only after a failed try, so even a deadline already past gets one attempt.
        if (now >= *deadline)
            return WAIT_TIMEOUT;
        // Pauses run 1, 2, 4, 8, then 10 ms, each cut to the time left.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, *deadline - now));
        pause = std::min(pause * 2, kLongestPause);
    }
}

std::shared_ptr<NamedMutex> NamedMutex::ForName(std::u16string_view name, bool create, bool& existed)
{
    existed = false;
    if (name.empty())
        return std::make_shared<NamedMutex>(-1);
    Registry& registry = TheRegistry();
    // Held until the new object is entered, so two threads asking for one new name cannot each
    // make their own.
    std::lock_guard lock(registry.mutex);
    // True on the first call, as process starts at 0, and in a forked child. Clearing drops weak
    // pointers only; objects still held through handles live on.
    if (registry.process != ::getpid()) {
        registry.byName.clear();
        registry.process = ::getpid();
    }
    const std::u16string key(name);
    if (const auto it = registry.byName.find(key); it != registry.byName.end()) {
        if (std::shared_ptr<NamedMutex> open = it->second.lock()) {
            existed = true;
            return open;
        }
    }
    std::shared_ptr<NamedMutex> made = MakeNamed(name, create);
    if (made)
        registry.byName[key] = made;
    return made;
}

} // namespace qx
