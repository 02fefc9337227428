#pragma once
// The handle object of a thread made by CreateThread.
#include "platform/win/handle_table.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace qx {

struct ThreadState {
    std::mutex mutex;
    std::condition_variable changed;
    DWORD id = 0;          // set by the thread as it starts
    bool finished = false;
};

class ThreadHandle final : public HandleObject {
public:
    static constexpr HandleKind kKind = HandleKind::Thread;
    explicit ThreadHandle(std::shared_ptr<ThreadState> state) : state_(std::move(state)) {}
    HandleKind Kind() const override { return kKind; }
    DWORD Wait(DWORD timeoutMs) override;
    DWORD Id() const;

private:
    std::shared_ptr<ThreadState> state_;
};

} // namespace qx
