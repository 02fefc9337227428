#include "platform/win/long_wait.h"

#include <mutex>
#include <utility>

namespace qx {
namespace {

constexpr std::chrono::seconds kLongWait{1};

struct Teller {
    std::mutex lock;
    LongWaitTeller tell;
};

// Never destroyed: a thread still waiting as the process ends may ask for it.
Teller& TheTeller()
{
    static Teller* teller = new Teller;
    return *teller;
}

} // namespace

void TellLongWaitsTo(LongWaitTeller teller)
{
    Teller& the = TheTeller();
    const std::lock_guard lock(the.lock);
    the.tell = std::move(teller);
}

bool WaitWatch::Check(const std::function<LongWait()>& what)
{
    // One look at the clock for both: a wait is never over past a second without being told.
    const auto lasted = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
    if (!told_ && lasted >= kLongWait && most_ >= kLongWait) {
        told_ = true;
        Teller& the = TheTeller();
        const std::lock_guard lock(the.lock);
        if (the.tell)
            the.tell(what());
    }
    return lasted >= most_;
}

} // namespace qx
