// Which sheet control exists, shows and works in which layout.
#include "ui/driverui/util/ui_util.h"

#include <algorithm>
#include <array>

#include "ui/kit/wnd_object.h"

namespace {

// One control's key and its rule for each layout. A rule combines the kRuleExists, kRuleEnabled
// and kRuleVisible bits, so 0 means the control does not exist in that layout.
struct LayoutRow {
    WORD keyId;
    // Rule bytes in the layout order of kStoredLayouts.
    std::array<BYTE, 8> rules;
};

// The position here is the column in every row below, and the ids are not in ascending order: 3462
// is column 6, not 1. Moving an id without moving the columns would give each control another
// layout's rule.
constexpr std::array<WORD, 8> kStoredLayouts = {3461, 3467, 3466, 3463, 3464, 3465, 3462, 3468};

// For example, key 9226 has 5 in column 2, so it exists only in layout 3466 if that byte carries
// the exists bit; its other columns are 0.
constexpr LayoutRow kLayoutRules[] = {
    {9509, {5, 5, 5, 7, 5, 5, 5, 5}},
    {9492, {5, 5, 5, 5, 7, 5, 5, 5}},
    {9541, {5, 5, 5, 5, 5, 7, 5, 5}},
    {9226, {0, 0, 5, 0, 0, 0, 0, 0}},
    {9560, {5, 5, 5, 5, 5, 5, 5, 7}},
    {9227, {5, 5, 5, 7, 5, 5, 5, 5}},
    {9228, {5, 5, 5, 5, 7, 5, 5, 5}},
    {9224, {5, 5, 5, 5, 5, 7, 5, 5}},
    {9561, {5, 5, 5, 5, 5, 5, 5, 7}},
    {9130, {5, 5, 7, 5, 5, 5, 5, 5}},
    {9131, {5, 5, 7, 5, 5, 5, 5, 0}},
    {9524, {5, 5, 5, 5, 5, 5, 7, 5}},
    {9507, {5, 5, 5, 7, 5, 5, 5, 5}},
    {9490, {5, 5, 5, 5, 7, 5, 5, 5}},
    {9543, {5, 5, 5, 5, 5, 7, 5, 5}},
    {9215, {5, 0, 5, 0, 0, 0, 0, 0}},
    {9562, {5, 5, 5, 5, 5, 5, 5, 7}},
    {9217, {5, 5, 5, 7, 5, 5, 5, 5}},
    {9218, {5, 5, 5, 5, 7, 5, 5, 5}},
    {9216, {5, 5, 5, 5, 5, 7, 5, 5}},
    {9563, {5, 5, 5, 5, 5, 5, 5, 7}},
    {9214, {5, 5, 5, 5, 5, 5, 5, 5}},
    {9246, {5, 5, 5, 5, 5, 5, 5, 5}},
    {9239, {1, 1, 1, 1, 1, 1, 1, 1}},
    {9041, {7, 0, 0, 0, 0, 0, 0, 0}},
    {9448, {0, 7, 0, 0, 0, 0, 0, 0}},
    {9044, {0, 0, 0, 0, 0, 0, 0, 7}},
    {9045, {0, 0, 0, 7, 0, 0, 0, 0}},
    {9046, {0, 0, 0, 0, 7, 0, 0, 0}},
    {9047, {0, 0, 0, 0, 0, 0, 7, 0}},
    {9048, {0, 0, 0, 0, 0, 7, 0, 0}},
    {9465, {0, 0, 7, 0, 0, 0, 0, 0}},
    {9043, {7, 7, 0, 7, 7, 0, 7, 0}},
    {9050, {0, 0, 7, 0, 0, 7, 0, 0}},
    {9049, {0, 0, 0, 0, 0, 0, 0, 7}},
    {9042, {7, 7, 7, 7, 7, 7, 7, 0}},
    {9062, {0, 0, 0, 0, 0, 0, 0, 7}},
    {9052, {7, 0, 0, 0, 0, 0, 0, 0}},
    {9523, {0, 0, 0, 0, 0, 0, 7, 0}},
    {9506, {0, 0, 0, 7, 0, 0, 0, 0}},
    {9489, {0, 0, 0, 0, 7, 0, 0, 0}},
    {9542, {0, 0, 0, 0, 0, 7, 0, 0}},
    {9054, {0, 0, 0, 0, 0, 0, 0, 7}},
    {9057, {0, 0, 0, 0, 0, 0, 0, 0}},
    {9055, {0, 0, 0, 0, 0, 0, 0, 0}},
    {9056, {0, 0, 0, 0, 0, 0, 0, 0}},
    {9058, {0, 0, 0, 0, 0, 0, 0, 0}},
    {9449, {0, 7, 0, 0, 0, 0, 0, 0}},
    {9466, {0, 0, 7, 0, 0, 0, 0, 0}},
    {9053, {7, 7, 0, 7, 7, 0, 7, 0}},
    {9059, {0, 0, 0, 0, 0, 0, 0, 7}},
    {9060, {0, 0, 7, 0, 0, 7, 0, 0}},
    {9051, {7, 7, 7, 7, 7, 7, 7, 0}},
    {9061, {0, 0, 0, 0, 0, 0, 0, 7}},
    {9423, {5, 5, 3, 3, 5, 5, 3, 5}},
    {9468, {5, 5, 3, 3, 5, 5, 3, 5}},
    {9469, {5, 5, 3, 3, 5, 5, 3, 5}},
    {9467, {5, 5, 5, 7, 5, 5, 7, 5}},
    {9444, {5, 5, 5, 5, 5, 5, 5, 5}},
    {9450, {7, 3, 3, 7, 7, 1, 7, 3}},
    {9442, {7, 7, 5, 7, 7, 5, 7, 5}},
    {9445, {5, 5, 5, 5, 7, 5, 7, 5}},
    {9441, {5, 5, 5, 5, 7, 5, 7, 5}},
    {9237, {7, 3, 3, 3, 7, 3, 7, 3}},
    {9212, {5, 5, 5, 5, 7, 5, 7, 5}},
    {9440, {7, 7, 3, 7, 3, 3, 7, 3}},
    {9520, {5, 5, 5, 5, 5, 5, 7, 5}},
    {9525, {5, 5, 5, 5, 5, 5, 7, 5}},
    {9487, {5, 5, 5, 5, 7, 5, 5, 5}},
    {9554, {5, 5, 5, 5, 5, 7, 5, 5}},
    {9267, {5, 5, 5, 5, 5, 5, 7, 5}},
    {9556, {5, 5, 5, 5, 5, 7, 5, 5}},
    {9222, {5, 5, 5, 5, 5, 5, 7, 5}},
    {9223, {5, 5, 5, 5, 5, 5, 7, 5}},
    {9233, {5, 5, 5, 5, 5, 5, 7, 5}},
    {9220, {5, 5, 5, 7, 5, 5, 5, 5}},
    {9219, {5, 5, 5, 7, 5, 5, 5, 5}},
    {9230, {5, 5, 5, 5, 5, 5, 7, 5}},
    {9229, {5, 5, 5, 7, 5, 5, 5, 5}},
    {9231, {0, 0, 0, 7, 0, 0, 0, 0}},
    {9232, {0, 0, 0, 7, 7, 0, 0, 0}},
    {9221, {7, 7, 7, 7, 3, 7, 7, 3}},
    {9266, {7, 7, 7, 7, 1, 1, 7, 7}},
    {9268, {3, 3, 3, 3, 1, 1, 3, 3}},
    {9272, {3, 3, 3, 3, 1, 1, 3, 3}},
};
// Catches a row lost or added by mistake. It does not catch a short row, whose missing bytes would
// silently become 0.
static_assert(std::size(kLayoutRules) == 85);

// Returns the first match, so a second row with the same key would have no effect. A key without a
// row gives nullptr.
const LayoutRow* FindRow(WORD keyId)
{
    const auto* row = std::find_if(std::begin(kLayoutRules), std::end(kLayoutRules),
                                   [&](const LayoutRow& r) { return r.keyId == keyId; });
    return row == std::end(kLayoutRules) ? nullptr : row;
}

} // namespace

// The result tells only whether the key has a row. For an unlisted layout it is still 1 and out
// keeps its old value, so callers should set out beforehand.
int GetLayoutRule(WORD keyId, WORD layoutId, BYTE* out)
{
    const LayoutRow* row = FindRow(keyId);
    if (!row)
        return 0;
    const auto* column = std::find(kStoredLayouts.begin(), kStoredLayouts.end(), layoutId);
    if (column != kStoredLayouts.end() && out)
        *out = row->rules[static_cast<size_t>(column - kStoredLayouts.begin())];
    return 1;
}

// Applies a layout change in phases. Phase 0 records the state without touching windows, phase 1
// also attaches the controls the layout needs, and phase 2 detaches those it does not. A control
// without a row is left as it is.
void ApplyLayoutRule(CWndObject* control, WORD layoutId, int phase)
{
    // Starting from 0 makes a layout id within range but not in kStoredLayouts count as a layout
    // where the control does not exist.
    BYTE rule = 0;
    if (!control || layoutId < kFirstLayoutId || layoutId > kLastLayoutId ||
        !GetLayoutRule(static_cast<WORD>(control->GetKeyId()), layoutId, &rule))
        return;
    const bool exists = (rule & kRuleExists) != 0;
    // This is set in every phase, so the control's own attaching agrees with the layout whichever
    // phase runs.
    control->SetAutoAttach(exists);
    // In phase 1 a control that is going away keeps its enabled and visible state; phase 2 only
    // removes its window.
    if (phase == 0 || (phase == 1 && exists)) {
        control->SetEnabled((rule & kRuleEnabled) != 0);
        control->SetVisible((rule & kRuleVisible) != 0);
    }
    // Enabled and visible are already set by now, before the window comes into being. The handle
    // check keeps a control that has a window from being attached twice.
    if (phase == 1 && exists && !control->GetHwnd())
        control->Attach();
    // The handle check also makes a repeated phase 2 harmless, since a control without a window is
    // skipped.
    if (phase == 2 && !exists && control->GetHwnd())
        control->Detach();
}
