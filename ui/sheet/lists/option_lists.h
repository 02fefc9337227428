#pragma once
// COptionLists: the settings sheet's store of choice lists. Every paper, media, source,
// layout and fixed-choice list a sheet control shows lives here once, filled from the model's
// capabilities when the sheet starts; controls ask for theirs by key, and the sheet reads the
// user's choices back through it as the numbers of the job record.
#include <array>

#include "ui/kit/choice_list.h"
#include "ui/kit/name_list.h"
#include "ui/sheet/lists/formatted_choice_list.h"
#include "ui/sheet/lists/watermark_name_list.h"

class CSettingsSheet;
struct SHEETSETTINGS;

class COptionLists {
public:
    COptionLists() = default;
    virtual ~COptionLists();
    COptionLists(const COptionLists&) = delete;
    COptionLists& operator=(const COptionLists&) = delete;

    virtual void Load(CSettingsSheet* sheet);
    virtual void SelectFromSettings(const SHEETSETTINGS* image);
    virtual void CopySelection(CChoiceList* from, CChoiceList* to);
    virtual void SwitchAlternate(int alternate);
    // 0 same size, 1 the sheet paper is at least as wide and as high, else 2.
    virtual int CompareFitPapers(int alternate);
    virtual void UpdateLayoutPair(WORD layoutId, int alternate);
    virtual WORD GetLayoutPaper(WORD layoutId, int alternate);
    virtual WORD GetTargetPaper(int alternate, WORD layoutCode);
    virtual WORD GetMediaForLayout(WORD layoutId);
    virtual WORD GetBinForLayout(WORD layoutId);
    virtual WORD GetCurrentLayoutBits(int useLists, int flag);
    // Null for a key without a list.
    virtual CChoiceList* GetListForKey(short key, int alternate);
    virtual CNameList* GetNameListForKey(short key);
    virtual WORD GetBookletTargetPaper();
    virtual void FillList9252();
    virtual void FillList9253();
    virtual void FillList9255();
    // The screen's TrueType faces, sorted, into name list 9254.
    virtual void FillFaceNames();
    // Rebuilds the poster-size list with sizes up to `limit` (2..5).
    virtual void FillList9218(int limit);
    // Whether the model has both papers of one of the further fitted-page pairs.
    bool HasSheetPairs();

    CWatermarkNameList& Watermarks() { return watermarks_; }

private:
    enum Slot {
        kPapers768, kPapers4, kPapers16, kSheets16, kPapers8, kSheets8, kPapers2, kPapers1, kSheets2, kSheets1,
        kPapers32, kSheets32, kPapers1024A, kPapers1024B, kMedia, kMediaKeyless, kMedia288, kMedia400, kBins,
        kBinsNoManual, kLayouts, kLayouts9404, kLayouts9405, kFixed9214, kFixed9215, kFixed9218, kFixed9217,
        kFixed9216, kFixed9252, kFixed9253, kFixed9255, kSlotCount
    };
    CChoiceList& List(Slot slot) { return lists_[slot]; }
    CChoiceList* PaperListOfLayout(WORD layoutId, int alternate);
    WORD CurrentStringId(CChoiceList& list);
    void FillPapers();
    void FillPaperList(CChoiceList& list, WORD selector);
    void FillMedia();
    void FillBins();
    void FillLayouts();
    void FillFixed(Slot slot, std::initializer_list<short> stringIds);
    void SelectStringId(CChoiceList& list, WORD stringId, WORD fallback);
    short IndexOf(CChoiceList& list, WORD stringId);

    CSettingsSheet* sheet_ = nullptr;
    std::array<CChoiceList, kSlotCount> lists_;
    std::array<CFormattedChoiceList, 4> pairs_; // 9055, 9056, 9057, 9058
    CWatermarkNameList watermarks_;
    CNameList quickSetNames_;
    CNameList faceNames_;
    CNameList names11102_;
};
