/*
 * Keeps one process-wide set of test controls behind a mutex and answers each write from it.
 * Setting a behaviour restarts the call count, so call numbers are relative to the latest setting,
 * while the committed hook is set separately and survives that.
 */
#include "platform/spool/write_behaviour.h"

#include <algorithm>
#include <mutex>

namespace qx::spool {
namespace {

struct Controls {
    std::mutex mutex;
    WriteBehaviour behaviour;
    DWORD calls = 0;
    std::function<void(const std::filesystem::path&)> committed;
};

Controls& TheControls()
{
    static Controls controls;
    return controls;
}

} // namespace

void SetWriteBehaviourForTests(const WriteBehaviour& behaviour)
{
    Controls& controls = TheControls();
    std::lock_guard lock(controls.mutex);
    controls.behaviour = behaviour;
    controls.calls = 0;
}

void SetCommittedHookForTests(std::function<void(const std::filesystem::path& jobFile)> committed)
{
    Controls& controls = TheControls();
    std::lock_guard lock(controls.mutex);
    controls.committed = std::move(committed);
}

void RunCommittedHook(const std::filesystem::path& jobFile)
{
    // The hook is copied under the lock and run after its release. The mutex is not recursive, so
    // a hook that called back into these functions would otherwise deadlock.
    std::function<void(const std::filesystem::path&)> committed;
    {
        Controls& controls = TheControls();
        std::lock_guard lock(controls.mutex);
        committed = controls.committed;
    }
    if (committed)
        committed(jobFile);
}

DWORD WriteCallsForTests()
{
    Controls& controls = TheControls();
    std::lock_guard lock(controls.mutex);
    return controls.calls;
}

WriteDecision NextWriteDecision(DWORD requested)
{
    Controls& controls = TheControls();
    std::lock_guard lock(controls.mutex);
    const WriteBehaviour& behaviour = controls.behaviour;
    // Counting starts at 1, so with failCall 3 the third call fails.
    DWORD call = ++controls.calls;
    WriteDecision decision;
    // A limit of 0 means no limit. With a limit of 100, a request for 250 is allowed 100 and one
    // for 40 is allowed 40.
    decision.allowed = behaviour.maxBytesPerCall ? std::min(requested, behaviour.maxBytesPerCall) : requested;
    if (behaviour.failCall == call)
        decision.failError = behaviour.failError;
    if (behaviour.markCall == call)
        decision.markStatus = behaviour.markStatus;
    return decision;
}

} // namespace qx::spool
