// Named monitor contexts: one per distinct name, counted, shared by everyone who asks for it.
#include <list>
#include <mutex>
#include <string>

#include "capdb/dialogs/dialog_framework.h"
#include "inc/monitor.h"
#include "platform/win/last_error.h"
#include "platform/win/wide_string.h"

namespace {

// Hands out shared contexts by name and counts their users. MonUseMonitor returns the address of a
// list node as an opaque handle, and each use needs one MonFreeMonitor; the last one erases the
// node and ends the handle's life. Handles are looked up by address in the list under its lock, so
// null or an unknown pointer counts as having no references.
struct MonitorContext {
    std::u16string name;
    SHORT references = 0;
};

// Newest first. Error reporting runs on any thread, so the list has a lock of its own.
struct ContextList {
    // A std::list keeps its nodes in place as others come and go, which the handed-out pointers
    // depend on.
    std::list<MonitorContext> contexts;
    std::mutex lock;
};

ContextList& Contexts()
{
    static ContextList list;
    return list;
}

// The caller must hold the lock, also while it uses the iterator.
std::list<MonitorContext>::iterator Live(std::list<MonitorContext>& contexts, const void* context)
{
    for (auto it = contexts.begin(); it != contexts.end(); ++it) {
        if (&*it == context)
            return it;
    }
    return contexts.end();
}

} // namespace

void* Monitor::MonUseMonitor(const WCHAR* name)
{
    return qx::CatchToLastError<void*>(nullptr, [&]() -> void* {
        if (name == nullptr)
            return nullptr;
        ContextList& list = Contexts();
        const std::scoped_lock lock(list.lock);
        for (MonitorContext& context : list.contexts) {
            if (qx::EqualsNoCase(context.name, name)) {
                ++context.references;
                return &context;
            }
        }
        MonitorContext& context = list.contexts.emplace_front(MonitorContext{name, 1});
        return &context;
    });
}

WORD Monitor::MonFreeMonitor(void* context)
{
    return qx::CatchToLastError<WORD>(0, [&]() -> WORD {
        ContextList& list = Contexts();
        // MonContextReferences takes the same non-recursive mutex, so this has to run before the
        // lock below is held.
        if (MonContextReferences(context) == 1)
            InfoDlgProc::DeleteDlgProc(context);
        const std::scoped_lock lock(list.lock);
        const auto it = Live(list.contexts, context);
        // An unknown handle gives 0, the same answer as the last release.
        if (it == list.contexts.end())
            return 0;
        if (--it->references > 0)
            return static_cast<WORD>(it->references);
        list.contexts.erase(it);
        return 0;
    });
}

SHORT MonContextReferences(const void* context)
{
    ContextList& list = Contexts();
    const std::scoped_lock lock(list.lock);
    const auto it = Live(list.contexts, context);
    return it == list.contexts.end() ? 0 : it->references;
}

bool MonIsLiveContext(const void* context) { return context && MonContextReferences(context) > 0; }
