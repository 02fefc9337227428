// The preview document: its slots, the preview thread and its dialog, and the page loop.
#include "ddi/preview/preview_window.h"

#include <chrono>
#include <new>
#include <thread>

#include "ddi/ddi_job.h"
#include "ddi/dialogs/user_presence.h"
#include "engine/doc/document.h"
#include "inc/monitor.h"
#include "inc/vp_registry.h"
#include "platform/module/resource.h"
#include "platform/sync/thread.h"

namespace qx::preview {

namespace {

constexpr auto kStartPoll = std::chrono::milliseconds(10);
constexpr auto kDrainPoll = std::chrono::milliseconds(1);

INT_PTR PreviewDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ThePreviewWindowTable().Dispatch(window, message, wParam, lParam);
}

DWORD StartRoutine(LPVOID self)
{
    return PreviewWindow::ThreadProc(self);
}

} // namespace

PreviewWindow::PreviewWindow(DeviceContext* dc, Document* document, int* started) : dc_(dc), document_(document)
{
    *started = 0;
    // The slots must exist before the thread starts, as its window may read them. building_ is set
    // first too, because the thread's closing loop runs on it.
    LayOut();
    building_ = true;
    if (StartThread() == 0) {
        // Lets a thread whose dialog failed leave its closing loop, so that the destructor's wait
        // can end.
        building_ = false;
        return;
    }
    *started = 1;
}

// Both flags are set before the wait: building_ would otherwise hold the thread in its closing
// loop, and stop_ keeps Notify from sending more. The thread uses this object's members, so it
// must have ended before they are destroyed.
PreviewWindow::~PreviewWindow()
{
    building_ = false;
    stop_ = true;
    if (thread_ == nullptr)
        return;
    // Posted, not sent, so the close request itself does not block here. A window that is already
    // gone has left window_ null.
    if (HWND window = window_.load())
        PostMessageW(window, WM_CLOSE, 0, 0);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
}

// The slots in preview order, each with the page the document prints there.
void PreviewWindow::LayOut()
{
    Document* document = document_;
    const PreviewJobShape shape{document != nullptr ? document->GetNumRegisteredPages() : WORD{0}, dc_->wDuplex,
                                ddi::LayoutWord(*dc_), dc_->dwFlags};
    layout_ = LayOutSlots(shape);
    slots_ = std::make_unique<PreviewImage[]>(layout_.slotCount);
    // The array form of make_unique value-initialises the flags, so every slot starts as not
    // built.
    built_ = std::make_unique<std::atomic<bool>[]>(layout_.slotCount);
    for (WORD slot = 0; slot < layout_.slotCount; ++slot) {
        Page* page = nullptr;
        WORD pageNumber = 0;
        const SlotSource& source = layout_.slots[slot];
        if (document != nullptr)
            document->PeekNextPage(&page, &pageNumber, source.position, static_cast<SHORT>(source.pass));
        // A page number still 0 after the lookup gives a slot with no page, whatever the page
        // pointer holds.
        slots_[slot].Init(this, pageNumber != 0 ? page : nullptr, pageNumber);
    }
}

PreviewImage* PreviewWindow::PageRecord(WORD slot)
{
    return slot < layout_.slotCount ? &slots_[slot] : nullptr;
}

// An image outside the slots, such as the zoom image, gives 0, the same answer as the first slot.
WORD PreviewWindow::IndexOfRecord(const PreviewImage* image) const
{
    for (WORD slot = 0; slot < layout_.slotCount; ++slot)
        if (&slots_[slot] == image)
            return slot;
    return 0;
}

// Returns 1 only once the window is ready. A thread that ends first, for example because the
// dialog could not be created, also ends the wait and gives 0.
int PreviewWindow::StartThread()
{
    thread_ = CreateThread(nullptr, 0, StartRoutine, this, 0, nullptr);
    if (thread_ == nullptr)
        return 0;
    // The printing thread may be the application's: its windows are served while it waits.
    while (ready_.load() == 0 && !threadEnded_.load()) {
        PumpMessages();
        std::unique_lock lock(startLock_);
        // The timeout bounds each sleep, so this thread's own messages are served about every 10
        // ms even if nobody signals.
        started_.wait_for(lock, kStartPoll, [&] { return ready_.load() != 0 || threadEnded_.load(); });
    }
    return ready_.load() != 0 ? 1 : 0;
}

DWORD PreviewWindow::ThreadProc(void* parameter)
{
    auto& self = *static_cast<PreviewWindow*>(parameter);
    HWND dialog = nullptr;
    // The object is cast to its PreviewMessageTarget base before it becomes a number. The receiver
    // must turn it back into that same type, as a base can lie at another address than the whole
    // object.
    if (const HGLOBAL found = Monitor::MonLoadTemplate(MAKEINTRESOURCEW(kPreviewTemplate)))
        dialog = CreateDialogIndirectParamW(Monitor::hInst, LockResource(found), nullptr, PreviewDlgProc,
                                            reinterpret_cast<LPARAM>(static_cast<PreviewMessageTarget*>(&self)));
    // A dialog that found no free entry handles no message: it is a preview not started.
    if (dialog != nullptr && ThePreviewWindowTable().Find(dialog) != static_cast<PreviewMessageTarget*>(&self)) {
        DestroyWindow(dialog);
        dialog = nullptr;
    }
    MSG message{};
    if (dialog != nullptr)
        while (GetMessageW(&message, nullptr, 0, 0) > 0)
            if (!IsDialogMessageW(dialog, &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
    // Cleared before the end is announced, so the page loop finds no window and sends nothing new.
    self.window_ = nullptr;
    {
        // Set under the lock so that it cannot fall between StartThread's check and its sleep,
        // where the wake-up would be lost.
        std::lock_guard lock(self.startLock_);
        self.threadEnded_ = true;
    }
    self.started_.notify_all();
    // A message the page loop sent just before the window went is answered, so it never waits
    // on a thread that has stopped listening.
    while (self.building_.load()) {
        // Peeking also delivers messages sent from other threads, which is what releases a waiting
        // sender; the posted ones it removes are dropped.
        PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
        std::this_thread::sleep_for(kDrainPoll);
    }
    return dialog != nullptr ? 1 : 0;
}

DWORD PreviewWindow::WaitForClose()
{
    if (thread_ != nullptr)
        WaitForSingleObject(thread_, INFINITE);
    // Read after the thread has ended, so no later choice can follow.
    return choice_.load();
}

void PreviewWindow::PumpMessages()
{
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // The window closed while a band was shown: its thread's own loop must still see the quit.
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Sent to the window and waited for; nothing once the user has chosen.
bool PreviewWindow::Notify(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = window_.load();
    if (window == nullptr || stop_.load())
        return false;
    // Blocks until the window's thread has handled the message, so a pointer passed along only has
    // to live that long.
    SendMessageW(window, message, wParam, lParam);
    return true;
}

bool PreviewWindow::SlotBuilt(int slot) const
{
    return slot >= 0 && slot < layout_.slotCount && built_[slot].load();
}

// Builds whatever the schedule picks next, a slot or a requested zoom, until nothing is left, a
// build fails, the user has chosen or the job is cancelled. Messages are served after each step so
// the calling thread's windows stay alive.
DWORD PreviewWindow::BuildPages()
{
    PreviewSchedule schedule(layout_);
    while (!stop_.load()) {
        const auto step = schedule.Next(requests_);
        if (!step)
            break;
        buildingSlot_ = static_cast<int16_t>(step->slot);
        if (step->zoom) {
            if (!BuildZoom(step->slot))
                break;
            PumpMessages();
            continue;
        }
        if (slots_[step->slot].Build(dc_, nullptr, pageBox_) == 0)
            break;
        // Marked before Notify, so the window already finds the slot built while it handles the
        // message.
        built_[step->slot] = true;
        schedule.Built(step->slot);
        int32_t cancel = 0;
        JvxGetCancelState(dc_->pPrinter, static_cast<int32_t>(dc_->dwCancelSelector), &cancel);
        if (stop_.load() || cancel == 1)
            break;
        Notify(kPageDoneMessage, step->slot, 0);
        PumpMessages();
    }
    buildingSlot_ = -1;
    // A zoom asked for while the loop was ending goes to the window.
    if (const int16_t page = requests_.page.exchange(-1); page >= 0 && !stop_.load())
        if (HWND window = window_.load())
            PostMessageW(window, kBuildZoomMessage, static_cast<WPARAM>(page), 0);
    // Comes after the last message to the window, since it releases the thread from its closing
    // loop.
    building_ = false;
    return choice_.load();
}

// Renders the slot's page again as a separate image, so the slot's own picture stays as it was.
bool PreviewWindow::BuildZoom(WORD slot)
{
    auto image = std::make_unique<PreviewImage>();
    image->CopyFrom(slots_[slot]);
    image->SetMayUseDisk(0);
    PreviewImage* building = image.get();
    {
        // The lock covers only the swap, which also destroys the previous zoom image. Building
        // goes on through the raw pointer outside the lock, so others need not wait for a whole
        // page.
        std::lock_guard lock(pictureLock_);
        zoomImage_ = std::move(image);
    }
    return building->Build(dc_, zoomRect_, zoomBox_) != 0;
}

void PreviewWindow::BandDone(WORD band, PreviewImage* image)
{
    HWND window = window_.load();
    if (window == nullptr)
        return;
    // On the window's own thread the handler is called directly; from another thread it goes
    // through Notify, which waits for the window and sends nothing once stop_ is set.
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
        OnBandDone(band, image);
    else
        Notify(kBandDoneMessage, band, reinterpret_cast<LPARAM>(image));
}

PreviewAnswer ShowPrintPreview(DeviceContext* dc, Document* document)
{
    // A dialog nobody can answer would be closed, which cancels: the job prints instead.
    if (dc == nullptr || document == nullptr || !ProcessHasUser())
        return PreviewAnswer::NotShown;
    int started = 0;
    // A failed allocation gives null and a failed start leaves started at 0; both count as not
    // shown.
    auto preview = std::unique_ptr<PreviewWindow>(new (std::nothrow) PreviewWindow(dc, document, &started));
    if (!preview || started == 0)
        return PreviewAnswer::NotShown;
    DWORD choice = preview->BuildPages();
    // The pages can be finished before the user answers, so the wait goes on until the window
    // closes.
    if (choice == kChoiceNone)
        choice = preview->WaitForClose();
    // Only an explicit cancel stops the job; a window that ended without a choice prints.
    return choice == kChoiceCancel ? PreviewAnswer::Cancel : PreviewAnswer::Print;
}

} // namespace qx::preview
