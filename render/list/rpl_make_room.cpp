// RLMakeRoom: swaps records out until the bytes asked for are free. Bands already played and
// bands far from the one being received or played go first, then large objects before
// small ones. Each sweep visits every record once.
#include <initializer_list>

#include "render/list/rpl_store.h"

using namespace qx::render;

namespace {

class Sweeper {
public:
    Sweeper(RenderPrimitiveList* list, DWORD need) : list_(list), need_(need) {}

    bool Done() const { return released_ >= need_; }
    DWORD Released() const { return released_; }

    // Bands in memory and not locked; `keep` spares some of them.
    template <class Keep>
    void Bands(Keep keep)
    {
        for (WORD band = 0; band < list_->bandCount && !Done(); ++band) {
            RPLBandEntry& entry = list_->bands[band];
            if (entry.address != nullptr && !(entry.flags & kRPLEntryLocked) && !keep(band, entry))
                released_ += RLSwapOutEntry(list_, entry);
        }
    }

    // Objects in memory, not locked, of at least (need − released) × m / 12 bytes.
    void Objects(DWORD m)
    {
        const DWORD floor = (need_ - released_) * m / 12;
        for (RPLNode* node = list_->firstNode; node != nullptr && !Done(); node = node->next)
            for (RPLEntry& entry : node->entries) {
                if (Done())
                    return;
                if (entry.address != nullptr && !(entry.flags & kRPLEntryLocked) && entry.length >= floor)
                    released_ += RLSwapOutEntry(list_, entry);
            }
    }

private:
    RenderPrimitiveList* list_;
    DWORD need_;
    DWORD released_ = 0;
};

} // namespace

DWORD qx::render::RLMakeRoom(RenderPrimitiveList* list, DWORD need)
{
    if (list == nullptr || need == 0 || list->bands == nullptr)
        return 0;
    Sweeper sweep(list, need);
    const WORD current = list->currentBand;
    const WORD half = static_cast<WORD>(list->bandCount / 2);
    bool before = false;
    bool after = false;
    sweep.Bands([&](WORD band, const RPLBandEntry& entry) {
        if (!entry.played)
            return true;
        (band < current ? before : after) = true;
        return false;
    });
    sweep.Bands([&](WORD band, const RPLBandEntry&) {
        if (after && band > current && band - current > half)
            return true;
        return before && current > half && band < current && current - band > half;
    });
    sweep.Objects(3);
    const auto none = [](WORD, const RPLBandEntry&) { return false; };
    sweep.Bands(none);
    sweep.Bands(none);
    for (DWORD m : {3u, 2u, 1u, 0u})
        sweep.Objects(m);
    return sweep.Released();
}
