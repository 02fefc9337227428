#pragma once
// A movable global memory block; its owner frees it.
#include "platform/compstui/prsht.h"
#include "platform/win/global_memory.h"

class CGlobalMem {
public:
    HGLOBAL Alloc(WORD flags, DWORD bytes);
    void* Lock();
    // Unlocks as often as the block is locked, then frees it.
    void Free();
    HGLOBAL Handle() const { return handle_; }

private:
    HGLOBAL handle_ = nullptr;
};

// A module loaded by name, usable when the derived class finds what it needs in it.
class CLibrary {
public:
    explicit CLibrary(const WCHAR* fileName);
    virtual ~CLibrary();
    CLibrary(const CLibrary&) = delete;
    CLibrary& operator=(const CLibrary&) = delete;

    int IsUsable();
    HINSTANCE Module() const { return module_; }

protected:
    virtual int OffersWhatIsNeeded() = 0;

    HINSTANCE module_ = nullptr;
};

// The common controls library's property sheet, when the settings sheet runs outside the
// common property sheet.
class CComCtlLibrary : public CLibrary {
public:
    using PageCreator = HPROPSHEETPAGE (*)(const PROPSHEETPAGEW*);
    using SheetRunner = INT_PTR (*)(const PROPSHEETHEADERW*);

    explicit CComCtlLibrary(const WCHAR* fileName);
    INT_PTR PropertySheet(const PROPSHEETHEADERW* header);
    PageCreator GetPageCreator() const { return createPage_; }

protected:
    int OffersWhatIsNeeded() override;

private:
    PageCreator createPage_ = nullptr;
    SheetRunner runSheet_ = nullptr;
};
