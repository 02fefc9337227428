#include "platform/window/window_class.h"

#include "platform/win/last_error.h"
#include "platform/window/window_impl.h"

#include <mutex>
#include <utility>

namespace {

// The word at `index` of the window's class, for a caller holding the table lock; null, with
// the last error set, for an unknown window or index.
LONG_PTR* ClassWordLocked(HWND window, int index)
{
    const auto record = qx::window::FindLocked(window);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (index != GCLP_HICON) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return qx::window::ClassIconLocked(record->className);
}

} // namespace

extern "C" ULONG_PTR SetClassLongPtrW(HWND window, int index, LONG_PTR value)
{
    std::lock_guard lock(qx::window::TableLock());
    LONG_PTR* word = ClassWordLocked(window, index);
    return word ? static_cast<ULONG_PTR>(std::exchange(*word, value)) : 0;
}

extern "C" ULONG_PTR GetClassLongPtrW(HWND window, int index)
{
    std::lock_guard lock(qx::window::TableLock());
    const LONG_PTR* word = ClassWordLocked(window, index);
    return word ? static_cast<ULONG_PTR>(*word) : 0;
}
