#include "platform/spool/write_behaviour.h"

#include <algorithm>
#include <mutex>

namespace qx::spool {
namespace {

struct Controls {
    std::mutex mutex;
    WriteBehaviour behaviour;
    DWORD calls = 0;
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
    DWORD call = ++controls.calls;
    WriteDecision decision;
    decision.allowed = behaviour.maxBytesPerCall ? std::min(requested, behaviour.maxBytesPerCall) : requested;
    if (behaviour.failCall == call)
        decision.failError = behaviour.failError;
    if (behaviour.markCall == call)
        decision.markStatus = behaviour.markStatus;
    return decision;
}

} // namespace qx::spool
