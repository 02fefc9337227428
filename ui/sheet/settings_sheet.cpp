// The settings sheet's life: it binds to the printer's capabilities, learns its pages,
// binds its controls, draws its pictures through QELTASUM and opens the printer for the
// controls that read printer data.
#include "ui/sheet/settings_sheet.h"

#include <cstring>

#include "common/c32/csperprinter.h"
#include "common/csstring.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/spool/winddiui.h"
#include "platform/spool/winspool.h"
#include "ui/driverui/capability_access.h"
#include "ui/driverui/util/ui_util.h"
#include "ui/kit/monitor_client.h"
#include "ui/settings/quickset/quickset_controls.h"
#include "ui/settings/quickset/quickset_store.h"
#include "ui/settings/watermark/watermark_store.h"

namespace {

constexpr WCHAR kTitleSuffix[] = u" - v 3.2  ";
constexpr int kPageLimit = 20;

// Models whose pictures QELTASUM draws.
constexpr DWORD kFlagPreviewLibrary = 0x8000;

// Copies at most characters - 1 characters and closes the text: "paper" into 4 places gives "pap".
// A null text gives an empty one; the buffer must have at least one place.
void CopyCut(WCHAR* out, size_t characters, const WCHAR* text)
{
    size_t n = 0;
    for (; text && text[n] != 0 && n + 1 < characters; ++n)
        out[n] = text[n];
    out[n] = 0;
}

} // namespace

CSettingsSheet::CSettingsSheet(HWND parent, HINSTANCE instance, const SHEETSETTINGS* image, const void* addPage,
                               PROPSHEETUI_INFO* info, LPARAM /*spare*/, HANDLE printer)
    : printer_(printer), commonSheet_(addPage != nullptr ? 1 : 0), commonInfo_(info)
{
    Init(parent, instance, image);
}

// Binds the sheet step by step and has no result to return; after a failure IsReady tells the
// caller. The model name comes first because the monitor client and the title take it, and the
// page list must exist before controls are bound.
void CSettingsSheet::Init(HWND parent, HINSTANCE instance, const SHEETSETTINGS* image)
{
    parentWindow_ = parent;
    instance_ = instance;
    titlePatched_ = 0;
    previewLibrary_ = nullptr;
    preview_ = nullptr;
    duplexInstalled_ = 1;
    manualFeedInstalled_ = 1;
    acceptedMediaType_ = 0;
    acceptedPaperSize_ = 0;
    std::memset(&baseline_, 0, sizeof baseline_);
    if (image) {
        // Two copies are taken: settings_ receives the edits from the controls, while baseline_
        // holds the image as it was passed in.
        std::memcpy(settings_, image, sizeof(SHEETSETTINGS));
        std::memcpy(&baseline_, image, sizeof(SHEETSETTINGS));
    }
    ResetColors();
    PerPrinterErr error = PerPrinterOK;
    CSPerPrinter identity(error, settings_->ssPortName, settings_->ssPrinterName);
    if (error == PerPrinterOK)
        identity.GetStr(CSPerPrinterDriverName, modelName_, std::size(modelName_));
    capabilities_ = new CCapabilityAccess(u"QELTAWIN.DLL");
    monitor_ = new CMonitorClient(u"NewUI", modelName_, settings_->ssPortName, settings_->ssPrinterName);
    // Stopping here leaves the sheet without pages, so IsReady returns 0.
    if (!capabilities_->IsUsable() || !capabilities_->Bind(settings_->ssPrinterName, settings_->ssPortName))
        return;
    // The class test reads the model's settings, so it waits for the binding.
    tray2State_ = IsClass(0, 2) ? 0 : -1;
    rightToLeft_ = IsRightToLeft();
    FitLayoutToOversizePaper(*settings_);
    if (BuildPageList()) {
        BindControls();
        watermarkStore_ = std::make_unique<CWatermarkStore>();
        watermarkStore_->Init(this, settings_, capabilities_, monitor_, &optionLists_);
        quickSetStore_ = std::make_unique<CQuickSetStore>();
        quickSetStore_->Init(this, settings_, capabilities_, monitor_, &optionLists_);
        // The controls are bound and both stores set up before the values are loaded into them.
        ControlsFromSettings(0);
        ReadStatusOptions(0);
    }
    // BuildPageList fills uiFlags_, even when it finds no page, so the test has to come after it.
    if (uiFlags_ & kFlagPreviewLibrary)
        LoadPreviewLibrary();
}

CSettingsSheet::~CSettingsSheet()
{
    if (previewLibrary_)
        FreeLibrary(previewLibrary_);
    for (short i = 0; i < pageCount_ && pages_; ++i) {
        CPageDesc& page = pages_[i];
        // The page record points at the same template, so its pointer is cleared before the
        // template is released.
        if (pageRecords_)
            pageRecords_[i].pResource = nullptr;
        if (page.GetTemplateHandle()) {
            FreeResource(page.GetTemplateHandle());
            page.SetTemplateHandle(nullptr);
        }
        // The window must be forgotten while the page still knows its handle; the next line clears
        // it.
        ForgetPageWindow(page.GetPageWindow());
        page.SetPageWindow(nullptr);
    }
    DeleteControls();
    pageRecords_.reset();
    pages_.reset();
    delete capabilities_;
    capabilities_ = nullptr;
    delete monitor_;
    monitor_ = nullptr;
    parentWindow_ = nullptr;
    instance_ = nullptr;
    DeleteBrushes();
}

void CSettingsSheet::LoadPreviewLibrary()
{
    previewLibrary_ = qx::module::LoadLibraryBeside(reinterpret_cast<const void*>(&CopyCut), u"QELTASUM.DLL");
    // If the library or this entry is missing, preview_ stays null and DrawPicture draws nothing.
    if (previewLibrary_)
        preview_ = reinterpret_cast<PreviewFunction>(GetProcAddress(previewLibrary_, "DrawCPreviewDM"));
}

int CSettingsSheet::BuildPageList()
{
    int result = 0;
    pageCount_ = 0;
    pages_.reset();
    currentPage_ = 0;
    CopyCut(title_, std::size(title_), modelName_);
    const size_t used = CSiStrlen(title_);
    // The suffix gets only the room the model name leaves, so with a long name the end of the
    // suffix is cut first.
    CopyCut(title_ + used, std::size(title_) - used, kTitleSuffix);
    // One place more than the limit leaves room for a closing zero; counting stops at the first
    // zero id or at 20 pages.
    WORD ids[kPageLimit + 1] = {};
    capabilities_->GetPageIds(ids);
    while (pageCount_ < kPageLimit && ids[pageCount_] != 0)
        ++pageCount_;
    if (pageCount_ > 0) {
        pages_ = std::make_unique<CPageDesc[]>(pageCount_);
        for (short i = 0; i < pageCount_; ++i)
            pages_[i].Init(this, static_cast<short>(ids[i]), i);
        MarkLeftToRight();
        result = 1;
    }
    capabilities_->GetUIFlags(&uiFlags_);
    DWORD deviceFlags = 0;
    capabilities_->GetDeviceSettingFlags(&deviceFlags);
    // The device flags choose the last argument: 0x4000 for option 1 and 0x400 for option 3.
    // Option 2 is asked for on class (0,2) only, and other classes store -1.
    duplexInstalled_ = GetInstalledOption(this, 1, (deviceFlags & 0x4000) != 0 ? 1 : 0);
    manualFeedInstalled_ = GetInstalledOption(this, 3, (deviceFlags & 0x400) != 0 ? 1 : 0);
    tray2State_ = IsClass(0, 2) ? GetInstalledOption(this, 2, 0) : -1;
    penChanged_ = 0;
    return result;
}

// Needs the pages, the instance, a working monitor and capabilities that are both usable and
// bound.
int CSettingsSheet::IsReady()
{
    return pages_ && instance_ && monitor_ && monitor_->GetMonitor() && capabilities_ &&
                   capabilities_->IsUsable() && capabilities_->IsBound()
               ? 1
               : 0;
}

void CSettingsSheet::DrawPicture(HWND window, short baseItemId, short flags, const PREVIEWTARGETS* targets)
{
    if (preview_)
        preview_(window, baseItemId, flags, targets, settings_);
}

void CSettingsSheet::UpdatePreview()
{
    // The pictures are drawn from the settings image and not from the controls, so the image is
    // brought up to date first.
    SettingsFromControls();
    pictureStrip_.UpdatePictureVisibility();
}

void CSettingsSheet::OnControlModified()
{
    const HWND page = pages_ && currentPage_ < pageCount_ ? pages_[currentPage_].GetPageWindow() : nullptr;
    // Both the page window and its parent are told, with the page as the argument. Without a page
    // window the messages are skipped, but the preview is still renewed.
    if (page) {
        SendMessageW(page, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
    }
    UpdatePreview();
}

void CSettingsSheet::OnControlsUnmodified()
{
    const HWND page = pages_ && currentPage_ < pageCount_ ? pages_[currentPage_].GetPageWindow() : nullptr;
    // Unlike a modification, this leaves the image and the pictures as they are.
    if (!page)
        return;
    SendMessageW(page, PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
    SendMessageW(GetParent(page), PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
}

// The printer opened by the friendly name of the caller's printer for reading; without
// the common property sheet's header the sheet's own handle and the image's name serve.
HANDLE CSettingsSheet::OpenPrinterHandle(HANDLE /*printer*/)
{
    HANDLE source = printer_;
    if (commonInfo_ && commonInfo_->lParamInit) {
        const auto* header = reinterpret_cast<const DOCUMENTPROPERTYHEADER*>(commonInfo_->lParamInit);
        // The header's handle replaces the sheet's own one without a test, so a null handle there
        // leads to the name in the image.
        source = header->hPrinter;
    }
    printerName_[0] = 0;
    if (source) {
        PerPrinterErr error = PerPrinterOK;
        CSPerPrinter identity(error, source);
        if (error == PerPrinterOK)
            identity.GetStr(CSPerPrinterFriendlyName, printerName_, std::size(printerName_));
    }
    // No handle, a failed identity or an empty friendly name all end here, with the printer name
    // of the image.
    if (printerName_[0] == 0)
        CopyCut(printerName_, std::size(printerName_), settings_->ssPrinterName);
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_READ};
    HANDLE opened = nullptr;
    // Success gives a newly opened handle; otherwise the result is the handle the sheet was given,
    // which was not opened here and may be null.
    if (printerName_[0] != 0 && OpenPrinterW(printerName_, &opened, &access))
        return opened;
    return source;
}

int CSettingsSheet::IsRightToLeft()
{
    // Two places hold one character and the terminator. Without a monitor the mark stays empty and
    // the answer is 0.
    WCHAR mark[2] = {};
    if (monitor_)
        monitor_->LoadString(786, mark, 2);
    return mark[0] == u'R' ? 1 : 0;
}

void CSettingsSheet::ShowPageHelp(HWND pageWindow)
{
    const int index = GetPageIndex(pageWindow);
    if (index < 0 || !monitor_)
        return;
    const short kind = pages_[index].GetKind();
    // The page kind doubles as the help number; a kind outside 10 to 39 shows nothing.
    if (kind >= 10 && kind <= 39)
        monitor_->ShowHelp(pageWindow, static_cast<WORD>(kind));
}

int CSettingsSheet::GetCustomPaperValue(int index)
{
    switch (index) {
    case 0:
        return settings_->priv.pdmCustomWidth;
    case 1:
        return settings_->priv.pdmCustomHeight;
    // Any index but 0 and 1 gives the units.
    default:
        return settings_->priv.pdmUnits;
    }
}

int CSettingsSheet::PageIndexOfWindow(HWND pageWindow) const
{
    // A page without a window stores null, so a null argument would match it; the test in the loop
    // condition keeps the result at -1.
    for (short i = 0; pageWindow && i < pageCount_; ++i)
        if (pages_[i].GetPageWindow() == pageWindow)
            return i;
    return -1;
}

int CSettingsSheet::SetCurrentPage(HWND pageWindow)
{
    const int index = PageIndexOfWindow(pageWindow);
    // An unknown window leaves the current page unchanged.
    if (index < 0)
        return 0;
    currentPage_ = static_cast<short>(index);
    return 1;
}

int CSettingsSheet::GetPageIndex(HWND pageWindow) const { return PageIndexOfWindow(pageWindow); }

int CSettingsSheet::GetPageIndexOfPsp(const PROPSHEETPAGEW* record) const
{
    // The record's lParam must hold the address of its CPageDesc; a null record or a zero lParam
    // gives -1.
    const auto* page = record ? reinterpret_cast<const CPageDesc*>(record->lParam) : nullptr;
    return page ? page->GetIndex() : -1;
}

bool CSettingsSheet::IsClass(int printerClass, int variant) { return IsPrinterClass(this, printerClass, variant) != 0; }

// Class (0,2) feeds some papers and media from one tray only: a choice the tray bit of the
// source cannot take asks to switch to the first tray, or puts the accepted choice back.
int CSettingsSheet::CheckTrayMedia()
{
    if (!IsClass(0, 2))
        return 1;
    const SHEETSETTINGS& s = *settings_;
    const BYTE sizeTrays = capabilities_->GetPaperSizeTrays(static_cast<WORD>(s.dmPaperSize));
    const BYTE typeTrays = capabilities_->GetPaperTypeTrays(s.priv.pdmMediaType);
    const LONG source = s.dmDefaultSource;
    // Sources 1, 2 and 4 are their own bit and any other source counts as the first tray. A mask
    // of 5 takes sources 1 and 4, but with source 2 the test 5 & 2 gives 0 and the question
    // appears.
    const BYTE trayBit = source == 1 || source == 2 || source == 4 ? static_cast<BYTE>(source) : 1;
    const auto check = [&](BYTE trays, CChoiceControl& choice, WORD& accepted, WORD textId) {
        // An empty mask sets no limit, so nothing is asked and the accepted choice is not updated.
        if (trays == 0)
            return 1;
        WCHAR text[256] = {};
        WCHAR caption[100] = {};
        monitor_->LoadString(textId, text, 256);
        monitor_->LoadString(1412, caption, 100);
        if (choice.GetValue() != accepted) {
            if ((trays & trayBit) != 0) {
                accepted = static_cast<WORD>(choice.GetValue());
                return 1;
            }
            if (MessageBoxW(window_, text, caption, MB_OKCANCEL | MB_ICONWARNING | MB_TASKMODAL) == IDOK) {
                // The accepted value is left alone here, so the new choice still counts as changed
                // and is tested again on the next call.
                controls_.source9051.SetValue(1);
                return 0;
            }
            choice.SetValue(accepted);
        } else if ((trays & trayBit) == 0) {
            // The choice is the accepted one, so the source is what no longer fits. There is no
            // earlier choice to put back, and the message therefore offers OK alone before the
            // tray changes.
            MessageBoxW(window_, text, caption, MB_OK | MB_ICONWARNING | MB_TASKMODAL);
            controls_.source9051.SetValue(1);
        }
        return 1;
    };
    if (check(sizeTrays, controls_.paper9052, acceptedPaperSize_, 1413) == 0)
        return 0;
    check(typeTrays, controls_.media9053, acceptedMediaType_, 1414);
    return 1;
}
