#pragma once
// The print preview of one job: the page slots and their pictures, the page loop that builds
// them on the printing thread, and the modeless dialog that shows them on a thread of its own.
//
// The page loop only builds pictures. Everything drawn into the window (a page's thumbnail,
// the strip, progress, status and the auto-print timer) is drawn on the preview thread, asked
// for by a message from the loop. One lock guards every picture's state, pixels, keep mark and
// file; it is never held while a message is sent. The loop stops on the stop flag, read at
// every band and every page.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "ddi/preview/preview_image.h"
#include "ddi/preview/preview_layout.h"
#include "ddi/preview/preview_view.h"
#include "ddi/preview/preview_window_table.h"
#include "inc/device_context.h"

class Document;

namespace qx::preview {

// The choices the preview hands back.
inline constexpr DWORD kChoiceNone = 0;
inline constexpr DWORD kChoicePrint = 1;
inline constexpr DWORD kChoiceCancel = 2;

// Messages of the preview window beside the system's.
inline constexpr UINT kBandDoneMessage = WM_USER + 1;  // wParam band, lParam picture
inline constexpr UINT kPageDoneMessage = WM_USER + 2;  // wParam slot
inline constexpr UINT kBuildZoomMessage = WM_USER + 3; // a zoom the page loop left

inline constexpr UINT kAutoPrintTimer = 100;
inline constexpr UINT kTooltipTimer = 101;

class PreviewWindow final : public PreviewImageOwner, public PreviewMessageTarget {
public:
    // Starts the preview thread and its dialog for the document's pages; *started is 1 when
    // they run.
    PreviewWindow(DeviceContext* dc, Document* document, int* started);
    // Closes a window still open and waits for the preview thread.
    ~PreviewWindow();
    PreviewWindow(const PreviewWindow&) = delete;
    PreviewWindow& operator=(const PreviewWindow&) = delete;

    // Builds the pictures; the choice when the loop ends (0 while the user has not chosen).
    DWORD BuildPages();
    // The choice once the preview thread has ended.
    DWORD WaitForClose();

    PreviewImage* PageRecord(WORD slot);
    WORD FirstPageOfSheet(WORD sheet) const { return layout_.FirstPageOfSheet(sheet); }
    WORD SheetOfPage(WORD slot) const { return layout_.SheetOfPage(slot); }
    WORD SlotCount() const { return layout_.slotCount; }
    WORD SheetCount() const { return layout_.sheetCount; }

    // PreviewImageOwner.
    void BandDone(WORD band, PreviewImage* image) override;
    bool StopRequested() const override { return stop_.load(); }
    std::recursive_mutex& PictureLock() override { return pictureLock_; }
    WORD IndexOfRecord(const PreviewImage* image) const override;

    // PreviewMessageTarget: the dialog's messages, on the preview thread.
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The thread's start routine; 1 when the dialog was made.
    static DWORD ThreadProc(void* self);
    // The dialog's window while it is open, for whoever drives it.
    HWND Window() const { return window_.load(); }

private:
    int StartThread();
    void LayOut();
    void PumpMessages();
    bool Notify(UINT message, WPARAM wParam, LPARAM lParam);
    bool BuildZoom(WORD slot);
    bool SlotBuilt(int slot) const;
    bool SheetReady() const;

    // Preview thread.
    LRESULT OnInitDialog(HWND window);
    void OnPaint();
    void OnDrawItem(const DRAWITEMSTRUCT& item);
    void DrawBigView();
    void OnCommand(UINT control);
    void OnTimer(UINT id);
    void OnMouseMove(POINT client);
    void OnSetCursor(HWND under);
    void OnVScroll(WORD code, WORD position, HWND bar);
    void OnClick(POINT client);
    void OnZoomClick(POINT client, int direction);
    void OnBandDone(WORD band, PreviewImage* image);
    void OnPageDone(WORD slot);
    void OnHelp(HWND control, UINT id, SHORT command);
    void ShowSheet(int sheet);
    int SetCurrentSheet(int sheet);
    void DrawSheet(int sheet, HDC context, HWND control);
    void DrawZoom(HDC context, HWND control);
    void DrawPageImage(HDC context, PreviewImage& image, const RECT& paper);
    void Print();
    void Cancel();
    void CloseView();
    void RestartTooltipTimer(DWORD id);

    DeviceContext* dc_;
    Document* document_;
    PreviewLayout layout_;
    std::unique_ptr<PreviewImage[]> slots_;
    std::unique_ptr<std::atomic<bool>[]> built_;
    std::unique_ptr<PreviewImage> zoomImage_;
    std::recursive_mutex pictureLock_;
    PreviewRequests requests_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> building_{false};
    std::atomic<DWORD> ready_{0};
    std::atomic<bool> threadEnded_{false};
    std::atomic<DWORD> choice_{kChoiceNone};
    std::atomic<int16_t> buildingSlot_{-1};
    std::atomic<HWND> window_{nullptr};
    std::mutex startLock_;
    std::condition_variable started_;
    HANDLE thread_ = nullptr;
    WORD zoomRect_[4]{};
    WORD pageBox_[4]{};
    WORD zoomBox_[4]{};

    // Preview thread only.
    PreviewView view_;
    ScreenMetrics screen_;
    bool repaintPending_ = false;
    bool touched_ = false;
    // The mouse in the dialog's client coordinates, as it last moved or clicked.
    POINT lastMouse_{};
    int currentSheet_ = -1;
    int zoomPage_ = -1;
    int zoomLevel_ = 0;
    DWORD zoomCentre_[2]{};
    DWORD pixelsPerInchX_ = 0, pixelsPerInchY_ = 0;
};

// The preview of a job whose document is complete, shown before it prints: cancelled, or
// printed (also when no preview could be shown: no user, no thread, no dialog).
enum class PreviewAnswer { NotShown, Print, Cancel };
PreviewAnswer ShowPrintPreview(DeviceContext* dc, Document* document);

} // namespace qx::preview
