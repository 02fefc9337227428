/*
 * A watch saves its thread's failure count, zeroes it and later restores it, so watches must end
 * in reverse order.
 */
#include "platform/module/load_watch.h"

namespace qx::module {
namespace {
thread_local int failures = 0;
}

void NoteModuleFailure()
{
    ++failures;
}

LoadWatch::LoadWatch() : outerFailures_(failures)
{
    failures = 0;
}

LoadWatch::~LoadWatch()
{
    failures = outerFailures_;
}

bool LoadWatch::Failed() const
{
    return failures > 0;
}

} // namespace qx::module
