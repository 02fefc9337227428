/*
 * Turns a job's page settings into preview slots and decides which slot the page loop handles
 * next. LayOutSlots fixes the slots, and PreviewSchedule keeps one built flag for each. The caller
 * must report every non-zoom step from Next through Built, or Next will offer the same slot again.
 * Built may in turn reserve the next slot through continueWith_.
 */
#include "ddi/preview/preview_layout.h"

#include <algorithm>

namespace qx::preview {

PreviewLayout LayOutSlots(const PreviewJobShape& job)
{
    PreviewLayout layout;
    const bool twoSided = job.duplexInEffect != 1;
    const bool booklet = job.layoutWord == kLayoutBooklet;
    WORD n = job.registeredPages;
    if (twoSided && n > 1 && n % 2 == 1)
        ++n;
    if (booklet) {
        layout.pagesPerSheet = 2;
        if ((job.flagWord & kFlagSecondPass) == 0)
            n = 2;
    }
    layout.slotCount = n;
    // Rounds up: 3 slots at 2 a sheet give 4 / 2 = 2 sheets.
    layout.sheetCount = static_cast<WORD>((n + layout.pagesPerSheet - 1) / layout.pagesPerSheet);
    layout.slots.reserve(n);
    for (WORD i = 0; i < n; ++i) {
        // The first half are fronts, the second half backs: of 6 slots, slot 3 is 3 - 3 + 1 =
        // position 1 of pass 1.
        const bool front = !twoSided || n <= 1 || (n == 2 && booklet) || 2 * i < n;
        layout.slots.push_back(front ? SlotSource{static_cast<WORD>(i + 1), 0}
                                     : SlotSource{static_cast<WORD>(i - n / 2 + 1), 1});
    }
    return layout;
}

std::optional<DWORD> AutoPrintPeriod(DWORD optionsWord)
{
    constexpr DWORD kNever = 60000;
    const DWORD seconds = optionsWord & 0xFFFF;
    if (seconds == kNever)
        return std::nullopt;
    return seconds * 1000;
}

PreviewSchedule::PreviewSchedule(const PreviewLayout& layout)
    : pagesPerSheet_(layout.pagesPerSheet), built_(layout.slotCount, 0), remaining_(layout.slotCount)
{
}

std::optional<WORD> PreviewSchedule::FirstUnbuilt(WORD from, WORD to) const
{
    // Trims a last sheet that is only partly filled.
    to = std::min<WORD>(to, static_cast<WORD>(built_.size()));
    for (WORD slot = from; slot < to; ++slot)
        if (built_[slot] == 0)
            return slot;
    return std::nullopt;
}

std::optional<PreviewSchedule::Step> PreviewSchedule::Next(PreviewRequests& requests)
{
    if (remaining_ == 0 && requests.page.load() < 0)
        return std::nullopt;
    // Comes before the requests, which stay pending until the next call.
    if (continueWith_) {
        const WORD slot = *continueWith_;
        continueWith_.reset();
        return Step{slot, false};
    }
    // Reading and clearing in one step loses no request stored meanwhile.
    const int16_t page = requests.page.exchange(-1);
    if (page >= 0 && IsBuilt(static_cast<WORD>(page)))
        return Step{static_cast<WORD>(page), true};
    const int16_t sheet = requests.sheet.exchange(-1);
    if (sheet >= 0) {
        const WORD first = static_cast<WORD>(sheet * pagesPerSheet_);
        if (const auto slot = FirstUnbuilt(first, static_cast<WORD>(first + pagesPerSheet_)))
            return Step{*slot, false};
    }
    if (const auto slot = FirstUnbuilt(0, static_cast<WORD>(built_.size())))
        return Step{*slot, false};
    return std::nullopt;
}

void PreviewSchedule::Built(WORD slot)
{
    // Ignoring repeats keeps remaining_ equal to the number of zero flags.
    if (slot >= built_.size() || built_[slot] != 0)
        return;
    built_[slot] = 1;
    --remaining_;
    const WORD next = static_cast<WORD>(slot + 1);
    // A remainder of 0 means next opens a new sheet.
    if (next % pagesPerSheet_ != 0 && next < built_.size() && built_[next] == 0)
        continueWith_ = next;
}

} // namespace qx::preview
