#pragma once
// One page of the settings sheet: its place in the page list, its template and, once shown,
// its window and the common property sheet's block that follows its page record.
#include "platform/win/types.h"

class CSettingsSheet;
struct PSPINFO;

class CPageDesc {
public:
    CPageDesc() = default;
    virtual ~CPageDesc();
    CPageDesc(const CPageDesc&) = delete;
    CPageDesc& operator=(const CPageDesc&) = delete;

    int Init(CSettingsSheet* owner, short templateId, short index);

    CSettingsSheet* GetOwner() const { return owner_; }
    short GetIndex() const { return index_; }
    // The page kind, also the page's help topic.
    short GetKind() const { return kind_; }
    HWND GetPageWindow() const { return pageWindow_; }
    void SetPageWindow(HWND window) { pageWindow_ = window; }
    short GetTemplateId() const { return templateId_; }
    HGLOBAL GetTemplateHandle() const { return template_; }
    void SetTemplateHandle(HGLOBAL handle) { template_ = handle; }
    PSPINFO* GetCommonInfo() const { return commonInfo_; }
    void SetCommonInfo(PSPINFO* info) { commonInfo_ = info; }

    // The kind of a page template.
    static short KindOf(short templateId);

private:
    short index_ = 0;
    CSettingsSheet* owner_ = nullptr;
    short kind_ = 0;
    HWND pageWindow_ = nullptr;
    short templateId_ = 0;
    HGLOBAL template_ = nullptr;
    PSPINFO* commonInfo_ = nullptr;
};
