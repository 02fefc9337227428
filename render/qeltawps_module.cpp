// QELTAWPS as a module: the render buffer and the render engine.
#include "platform/module/module.h"
#include "render/rb_module.h"

namespace {

BOOL QeltawpsEntry(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    if (reason == DLL_PROCESS_ATTACH)
        qx::render::AttachModule(instance);
    return TRUE;
}

} // namespace

QX_MODULE(QeltawpsEntry)
