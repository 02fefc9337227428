/*
 * Keeps the watermark choice, its check, its dialog button and the watermark store in agreement.
 * Entry 0 stands for no watermark, so the check is enabled only for other values.
 */
#include "ui/sheet/choices/watermark_choice.h"

#include "ui/driverui/util/ui_util.h"
#include "ui/settings/watermark/watermark_store.h"
#include "ui/sheet/lists/watermark_name_list.h"
#include "ui/sheet/settings_sheet.h"

void CWatermarkChoice::Init(CSettingsSheet* owner, short page, short keyId, short itemId, short textId, short helpId,
                            int visible, int enabled, short kind, CChoiceList* list, CLayoutGroup* coordinator,
                            CControl* check, CControl* dialogButton)
{
    CPaperChoice::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, kind, list, coordinator);
    check_ = check;
    dialogButton_ = dialogButton;
}

void CWatermarkChoice::Refresh()
{
    // The window is read first, so that the check and the store both follow the entry now shown.
    ReadWindowState();
    if (check_)
        check_->SetEnabled(GetValue() != 0 ? 1 : 0);
    if (CWatermarkStore* store = Sheet() ? Sheet()->GetWatermarkStore() : nullptr)
        store->Select(static_cast<short>(GetValue()), 0);
}

void CWatermarkChoice::OnLayoutChanged(WORD layoutId, int phase)
{
    ApplyLayoutRule(this, layoutId, phase);
    if (!check_ || !dialogButton_)
        return;
    // These layouts reset the choice to 0 as well as disabling it, so no watermark stays selected
    // behind a disabled control.
    if (layoutId == 3464 || layoutId == 3468) {
        SetValue(0);
        ReadWindowState();
        SetEnabled(0);
        dialogButton_->SetEnabled(0);
        check_->SetEnabled(0);
    } else {
        SetEnabled(1);
        dialogButton_->SetEnabled(1);
        check_->SetEnabled(GetValue() != 0 ? 1 : 0);
    }
}

short CWatermarkChoice::FindIndexOfText(const WCHAR* text)
{
    auto* names = dynamic_cast<CWatermarkNameList*>(GetList());
    // A list of another type or a missing sheet also gives 0, which selects no watermark.
    return names && Sheet() ? names->FindText(Sheet()->GetMonitorClient(), text) : 0;
}
