#include "render/rb_module.h"

#include "common/csversion.h"

namespace qx::render {
namespace {

HINSTANCE g_instance = nullptr;
bool g_oldSystem = false;

} // namespace

void AttachModule(HINSTANCE instance)
{
    g_instance = instance;
    // Only Win32s reports a version below 3.50 among the systems the family tells apart.
    g_oldSystem = CSGetOSVersion() == CSOSWin32s;
}

HINSTANCE ModuleHandle()
{
    return g_instance;
}

bool OldSystem()
{
    return g_oldSystem;
}

} // namespace qx::render
