#pragma once
// CCustomPaperStore: the custom paper dialog's model of both stores of named paper sizes. The
// papers are addressed by one combined index: the user's papers first, then the printer-wide
// ones. A user's paper keeps a code from 48 to 62 that jobs and paper names refer to; every
// printer-wide paper has code 47.
//
// Each change is written in one transaction under the store's lock: a process killed part way
// leaves the stores as they were.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inc/custpaper.h"

class CDialogBase;
class COptionLists;
class CCustomPaperListBox;
class CCustomPaperSaveButton;
class CustomPaperValues;
class UserPaperValues;

struct CUSTPAPERENTRY {
    WCHAR name[255];
    int32_t printerWide;
    WORD width;
    WORD height;
    WORD unit;
};

class CCustomPaperStore {
public:
    CCustomPaperStore() = default;
    virtual ~CCustomPaperStore();
    CCustomPaperStore(const CCustomPaperStore&) = delete;
    CCustomPaperStore& operator=(const CCustomPaperStore&) = delete;

    // `sheet` gives the printer name, the texts and the model's features.
    void Bind(CDialogBase* sheet, COptionLists* lists, CCustomPaperListBox* list, CCustomPaperSaveButton* button);

    // False when nothing was stored: no free code (message 4033) or a failed write, after
    // which the lists show the stores as they are.
    virtual bool Add(std::unique_ptr<CUSTPAPERENTRY> entry);
    // The paper at `index` takes the entry's name and size; a user's paper keeps its code.
    virtual bool Rename(const CUSTPAPERENTRY& entry, int index);
    virtual bool Delete(int index);
    // An index outside the lists reads as an empty entry.
    virtual void Read(int index, CUSTPAPERENTRY* entry);
    virtual void Clear();
    virtual void Load();
    virtual void FillList();
    virtual void SelectLast();
    // A paper of the entry's kind with its name, ignoring case; `index` is left alone when none.
    virtual bool Find(const CUSTPAPERENTRY& entry, int* index);
    virtual bool IsPrinterWideIndex(int index);
    virtual bool IsBound();
    virtual WORD GetUserCount();
    virtual WORD GetPrinterWideCount();
    virtual CCustomPaperListBox* GetListControl();
    virtual CCustomPaperSaveButton* GetActionButton();

private:
    bool IsListed(int index) const { return index >= 0 && index < userCount_ + printerWideCount_; }
    // Where the paper listed at `index` is stored, in the store of its kind; the listed paper.
    DWORD StoredIndex(int index) const;
    const CUSTPAPERENTRY& ListedAt(int index) const;
    std::u16string PrinterName() const;
    std::unique_ptr<CustomPaperValues> OpenValues(bool printerWide, bool forWriting);
    // Why a change was refused; the person is told once the store's lock is released.
    enum class Refusal { None, NoUserPapers, NoFreeCode, StoreFailure, ChangedElsewhere };
    void Refuse(Refusal why) { refusal_ = why; }
    void TellRefusal();
    // Runs `change` under the store's lock and in one transaction; whether it was stored.
    bool Change(const std::function<bool()>& change);
    // After a change: the lists show the stores, then a refusal is told. `changed` comes back.
    bool Finish(bool changed);
    bool RenameAt(int index, const CUSTPAPERENTRY& entry);
    bool DeleteAt(int index);
    void LoadKind(CustomPaperValues& values, bool printerWide);
    bool AddUserPaper(const CUSTPAPERENTRY& entry, DWORD* at);
    bool AddPrinterWidePaper(const CUSTPAPERENTRY& entry, DWORD* at);
    bool CountToAddAfter(CustomPaperValues& values, const CUSTPAPERENTRY& entry, DWORD* count);
    bool FreeUserCode(UserPaperValues& values, DWORD count, int skippedIndex, WORD* code);
    static std::optional<DWORD> StoredIndexOf(const CustomPaperValues& values, std::u16string_view name, DWORD count,
                                              int skipped);
    bool IsStoredAsListed(const CustomPaperValues& values, int index, DWORD* count);
    bool IsNameFree(const CustomPaperValues& values, const CUSTPAPERENTRY& entry, DWORD count, DWORD at);
    bool RenameIn(CustomPaperValues& values, DWORD index, DWORD count, const CUSTPAPERENTRY& entry, WORD code);
    bool DeleteIn(CustomPaperValues& values, DWORD index, DWORD count);
    void KeepLastIndex(int deleted);
    // The store could not be locked, read or written; nothing was changed.
    void ShowStoreFailure();
    // Another dialog changed the store under this list; nothing was changed.
    void ShowChangedElsewhere();
    static void ShowMessage(const WCHAR* text);
    bool Reload(bool result);

    CDialogBase* sheet_ = nullptr;
    COptionLists* lists_ = nullptr;
    CCustomPaperListBox* listControl_ = nullptr;
    CCustomPaperSaveButton* button_ = nullptr;
    CUSTPAPERREC record_{};
    std::vector<CUSTPAPERENTRY> userPapers_;
    std::vector<CUSTPAPERENTRY> printerWidePapers_;
    // The stored index of each listed paper, list position by list position.
    std::vector<DWORD> userIndexes_;
    std::vector<DWORD> printerWideIndexes_;
    WORD userCount_ = 0;
    WORD printerWideCount_ = 0;
    int32_t bound_ = 0;
    Refusal refusal_ = Refusal::None;
};
