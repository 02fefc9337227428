#pragma once
// The media (paper type) choices: they let the print-quality buttons offer only what the
// media allows and select its default quality, filter the media list on request, and lock or
// free the controls the media decides.
#include <memory>

#include "ui/sheet/choices/paper_choice.h"

class CRadioGroup;

class CPaperTypeChoice : public CPaperChoice {
public:
    ~CPaperTypeChoice() override;
    void Init(CSettingsSheet* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, short kind, CChoiceList* list, CLayoutGroup* coordinator, CRadioGroup* quality);
    using CPaperChoice::Init;
    void SetPartners(CControl* layoutList, CControl* watermark, CControl* check);
    void SetPartnerA(CControl* partner) { partnerA_ = partner; }
    void SetWatermarkButton(CControl* button) { watermarkButton_ = button; }

    void Attach() override;
    void ReadWindowState() override;
    void SetValue(int index) override;
    int SetList(CChoiceList* list) override;
    void ResetToDefault() override;
    void Refresh() override;
    void OnLayoutChanged(WORD layoutId, int phase) override;

    void SelectDefaultQuality();
    void UpdateQualityButtons();
    void UpdatePartners();
    void UpdateAll();
    // With the flag only the media that take two-sided printing stay listed.
    void FilterMedia(int flag);
    // The list alone narrowed or restored as FilterMedia does, for settings being loaded.
    void NarrowMedia(int flag);
    // Whether the media the list has chosen is one that two-sided printing offers.
    bool ListedMediaTakesBothSides();
    WORD CurrentMediaFlags();

private:
    WORD CurrentStringId();
    bool BestQualitySelected();
    void EnablePartnersUnlessLocked();
    void ApplyMediaPartnerModes();

    CRadioGroup* quality_ = nullptr;
    CControl* partnerA_ = nullptr;
    CControl* layoutList_ = nullptr;
    CControl* check_ = nullptr;
    CControl* watermark_ = nullptr;
    CControl* watermarkButton_ = nullptr;
    int locked_ = 0;
    std::unique_ptr<CChoiceList> backup_;
};
