/*
 * Keeps the process-wide sink pointer; while it is null the built-in sink answers. Replaced sinks
 * are not deleted here.
 */
#include "ddi/drawing_sink.h"

#include <atomic>

#include "ddi/draw/drawing_calls.h"

namespace ddi {
namespace {

std::atomic<DrawingSink*> current{nullptr};

} // namespace

DrawingSink& CurrentDrawingSink()
{
    DrawingSink* sink = current.load();
    return sink != nullptr ? *sink : draw::BuiltInDrawingSink();
}

void SetDrawingSink(DrawingSink* sink)
{
    current.store(sink);
}

} // namespace ddi
