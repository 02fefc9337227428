#include "platform/window/window_class.h"

#include "platform/win/last_error.h"
#include "platform/win/wide_string.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {

struct ClassIcons {
    std::mutex mutex;
    std::map<std::u16string, LONG_PTR> icons; // by upper-cased class name
};

ClassIcons& TheIcons()
{
    static ClassIcons icons;
    return icons;
}

// The key of the window's class for a known index; empty, with the last error set, otherwise.
std::u16string ClassKey(HWND window, int index)
{
    WCHAR name[256] = {};
    if (!IsWindow(window) || GetClassNameW(window, name, 256) == 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return {};
    }
    if (index != GCLP_HICON) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return {};
    }
    return qx::ToUpper(name);
}

} // namespace

extern "C" ULONG_PTR SetClassLongPtrW(HWND window, int index, LONG_PTR value)
{
    const std::u16string key = ClassKey(window, index);
    if (key.empty())
        return 0;
    ClassIcons& icons = TheIcons();
    std::lock_guard lock(icons.mutex);
    return static_cast<ULONG_PTR>(std::exchange(icons.icons[key], value));
}

extern "C" ULONG_PTR GetClassLongPtrW(HWND window, int index)
{
    const std::u16string key = ClassKey(window, index);
    if (key.empty())
        return 0;
    ClassIcons& icons = TheIcons();
    std::lock_guard lock(icons.mutex);
    const auto found = icons.icons.find(key);
    return found == icons.icons.end() ? 0 : static_cast<ULONG_PTR>(found->second);
}
