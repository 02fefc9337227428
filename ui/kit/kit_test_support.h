#pragma once
// Fixtures of the control library's tests: a modal dialog on an inline template whose
// controls bind on WM_INITDIALOG, and a clean window system for every test.
#include "platform/window/headless.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/monitor_client.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace qx::kit::test {

class TestDialog : public CModalDialog {
public:
    TestDialog(CMonitorClient* monitor, const char* templateText, HWND parent = nullptr, short helpTopic = 20);
    ~TestDialog() override;

    static INT_PTR Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnControlModified() override { ++modified; }
    void OnControlChanged(short itemId) override { changed.push_back(itemId); }

    // Modeless, for tests that pump the queue themselves.
    HWND Open();
    // Modal; the script acts whenever the dialog waits for input (round 0, 1, ...).
    INT_PTR RunScript(std::function<bool(HWND dialog, int round)> script);
    void SetUILevel(short level) { uiLevel_ = level; }
    void Close();

    int modified = 0;
    std::vector<short> changed;
    bool stored = false;
    // Runs after the controls are bound on WM_INITDIALOG.
    std::function<void(TestDialog&)> onInit;

private:
    const char* template_;
};

class KitTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<CMonitorClient> monitor;
};

} // namespace qx::kit::test
