// Fixtures of the control library's tests.
#include "ui/kit/kit_test_support.h"

namespace qx::kit::test {

// Runs a dialog from a template held in memory and binds its controls itself on WM_INITDIALOG.
// Open shows it modeless, RunScript runs it modally under a script, and both pass the object as
// the creation parameter. The fixture below resets the window system around a test and supplies
// the monitor client.
TestDialog::TestDialog(CMonitorClient* monitor, const char* templateText, HWND parent, short helpTopic)
    : CModalDialog(parent, nullptr, nullptr, nullptr, monitor, helpTopic), template_(templateText)
{
    dialogProc_ = Proc;
    ok_.Init(this, -1, 1, IDOK, 0, 0, 1, 1);
    cancel_.Init(this, -1, 2, IDCANCEL, 0, 0, 1, 1);
    help_.Init(this, -1, 3, 3, 0, 0, 1, 1, 0);
}

TestDialog::~TestDialog() = default;

INT_PTR TestDialog::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return RouteDialogMessage(ModalDialogMap(), window, message, wParam, lParam, false);
}

LRESULT TestDialog::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // The base goes first, so the window and font are set before the controls bind and onInit
        // sees them.
        CModalDialog::HandleMessage(window, message, wParam, lParam);
        BINDREC record{0, window, Proc};
        Broadcast(nullptr, kCommandBind, 0, reinterpret_cast<LPARAM>(&record));
        if (onInit)
            onInit(*this);
        return 1;
    }
    // wParam is the id of the button, so Cancel leaves stored false. The read-back must come
    // before the base call, which ends the dialog.
    if (message == TerminateMessage() && wParam == IDOK) {
        Broadcast(window, kCommandReadBack, 0, 0);
        stored = true;
    }
    return CModalDialog::HandleMessage(window, message, wParam, lParam);
}

HWND TestDialog::Open()
{
    const HWND window = CreateDialogIndirectParamW(nullptr, template_, parentWindow_, Proc, reinterpret_cast<LPARAM>(this));
    if (window)
        ShowWindow(window, SW_SHOW);
    return window;
}

INT_PTR TestDialog::RunScript(std::function<bool(HWND, int)> script)
{
    int round = 0;
    qx::window::SetIdleScript([&](HWND active) { return script(active, round++); });
    const INT_PTR result =
        DialogBoxIndirectParamW(nullptr, template_, parentWindow_, Proc, reinterpret_cast<LPARAM>(this));
    // The idle script refers to locals of this call and must be gone before they are.
    qx::window::SetIdleScript({});
    return result;
}

void TestDialog::Close()
{
    if (window_ && IsWindow(window_))
        DestroyWindow(window_);
}

void KitTest::SetUp()
{
    qx::window::ResetForTest();
    monitor = std::make_unique<CMonitorClient>(u"Kit test", u"Kit Printer", u"LPT1:", u"");
}

void KitTest::TearDown()
{
    // The client's destructor may still close help for a live window, so it runs before the reset.
    monitor.reset();
    qx::window::ResetForTest();
}

} // namespace qx::kit::test
