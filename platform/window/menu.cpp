// Menu resources, held as handles; the dialogs of this system show no menus.
#include "platform/module/resource.h"
#include "platform/window/winuser.h"

#include <mutex>
#include <set>

namespace {

// Answers LoadMenuW with a number for a menu resource that exists, without reading the menu
// itself, and remembers the number until DestroyMenu, which succeeds once for it.
struct Menus {
    std::mutex lock;
    std::set<uintptr_t> live;
    uintptr_t next = 0x50010;
};

Menus& TheMenus()
{
    static Menus* menus = new Menus;
    return *menus;
}

} // namespace

extern "C" {

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name)
{
    if (!name || !FindResourceW(instance, name, RT_MENU))
        return nullptr;
    Menus& menus = TheMenus();
    std::lock_guard guard(menus.lock);
    const uintptr_t handle = menus.next;
    // Numbers only go up, so a destroyed handle is not given out again.
    menus.next += 4;
    menus.live.insert(handle);
    return reinterpret_cast<HMENU>(handle);
}

BOOL DestroyMenu(HMENU menu)
{
    std::lock_guard guard(TheMenus().lock);
    return TheMenus().live.erase(reinterpret_cast<uintptr_t>(menu)) ? TRUE : FALSE;
}

} // extern "C"
