/*
 * Keeps two parallel arrays in which one index pairs a window with its preview object. Dispatch
 * drives the rest: it claims an entry on the dialog's first message, looks the object up for each
 * message and forwards it. The entry is released only after the object has handled WM_DESTROY.
 */
#include "ddi/preview/preview_window_table.h"

#include "platform/window/winuser.h"

namespace qx::preview {

int PreviewWindowTable::Take(HWND window, PreviewMessageTarget* object)
{
    // Null marks a free entry, so it cannot serve as a key.
    if (window == nullptr)
        return -1;
    for (int i = 0; i < kEntries; ++i) {
        HWND free = nullptr;
        // A failed exchange writes the occupant into free, hence the fresh null for each entry.
        if (windows_[i].compare_exchange_strong(free, window)) {
            objects_[i].store(object);
            return i;
        }
    }
    return -1;
}

int PreviewWindowTable::IndexOf(HWND window) const
{
    if (window == nullptr)
        return -1;
    for (int i = 0; i < kEntries; ++i)
        if (windows_[i].load() == window)
            return i;
    return -1;
}

PreviewMessageTarget* PreviewWindowTable::Find(HWND window) const
{
    const int i = IndexOf(window);
    return i < 0 ? nullptr : objects_[i].load();
}

// The object goes first: a window handle found in the table never leads to a preview that
// has gone.
void PreviewWindowTable::Release(HWND window)
{
    const int i = IndexOf(window);
    if (i < 0)
        return;
    // Were the window cleared first, another thread could claim the entry and have its object
    // overwritten by this null.
    objects_[i].store(nullptr);
    windows_[i].store(nullptr);
}

LRESULT PreviewWindowTable::Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        Take(window, reinterpret_cast<PreviewMessageTarget*>(lParam));
    PreviewMessageTarget* object = Find(window);
    if (object == nullptr)
        return 0;
    const LRESULT result = object->OnMessage(window, message, wParam, lParam);
    if (message == WM_DESTROY)
        Release(window);
    return result;
}

PreviewWindowTable& ThePreviewWindowTable()
{
    static PreviewWindowTable table;
    return table;
}

} // namespace qx::preview
