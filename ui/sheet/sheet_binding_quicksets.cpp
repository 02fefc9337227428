// The Quick Set pair of every page: what one page's pair shows, every page's shows, and any
// other change of the settings makes them read "Untitled".
#include <new>

#include "ui/settings/quickset/quickset_controls.h"
#include "ui/settings/quickset/quickset_store.h"
#include "ui/sheet/settings_sheet.h"

void CSettingsSheet::BindQuickSetPairs()
{
    quickSetCombos_.reset(new (std::nothrow) CQuickSetCombo[static_cast<size_t>(pageCount_)]);
    quickSetButtons_.reset(new (std::nothrow) CQuickSetButton[static_cast<size_t>(pageCount_)]);
    if (!quickSetCombos_ || !quickSetButtons_) {
        quickSetCombos_.reset();
        quickSetButtons_.reset();
        return;
    }
    for (short page = 0; page < pageCount_; ++page) {
        quickSetCombos_[page].Init(this, page, 9200, kQuickSetComboItem, 0, 510, 1, 1, optionLists_.GetNameListForKey(9200));
        quickSetButtons_[page].Init(this, page, 9201, kQuickSetButtonItem, 0, 511, 1, 1, &quickSetCombos_[page]);
    }
}

void CSettingsSheet::OnControlChanged(short itemId)
{
    if (itemId != kQuickSetComboItem && itemId != kQuickSetButtonItem)
        ResetPairsToUntitled(this);
}

// A page coming forward shows the set that is current now: another page's pair may have
// picked or saved one while it was hidden.
void CSettingsSheet::ShowCurrentQuickSets()
{
    if (!quickSetCombos_)
        return;
    for (short page = 0; page < pageCount_; ++page)
        if (!quickSetCombos_[page].IsUntitled())
            quickSetCombos_[page].ShowChosen();
}
