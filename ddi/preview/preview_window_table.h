#pragma once
// The process's previews by their dialog window: a dialog procedure has no object of its own,
// so each open preview dialog takes one of five entries when it starts and gives it back when
// it is destroyed. Previews run on threads of their own; an entry is claimed by one atomic
// exchange, so no lock is needed, and a message for a window in no entry is not handled.
#include <array>
#include <atomic>

#include "platform/win/types.h"

namespace qx::preview {

class PreviewMessageTarget {
public:
    virtual LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~PreviewMessageTarget() = default;
};

class PreviewWindowTable {
public:
    static constexpr int kEntries = 5;

    // The entry taken, or -1 when all five are.
    int Take(HWND window, PreviewMessageTarget* object);
    PreviewMessageTarget* Find(HWND window) const;
    void Release(HWND window);
    // The dialog procedure: WM_INITDIALOG (lParam the preview) takes an entry, every message
    // goes to its entry's preview, WM_DESTROY gives the entry back; 0 without an entry.
    LRESULT Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    int IndexOf(HWND window) const;

    std::array<std::atomic<HWND>, kEntries> windows_{};
    std::array<std::atomic<PreviewMessageTarget*>, kEntries> objects_{};
};

PreviewWindowTable& ThePreviewWindowTable();

} // namespace qx::preview
