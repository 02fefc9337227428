#pragma once
// The real settings sheet opened through the spooler and driven by script, one step per idle
// turn: the steps, the items they reach on the sheet's pages and the buttons that close it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "inc/privdevmode.h"
#include "platform/compstui/sheet_frame.h"
#include "platform/spool/driver_ui.h"
#include "platform/window/headless.h"

namespace qx::driverui::test {

// A step acts on the active window: the sheet's frame, or a dialog opened above it.
using Step = std::function<void(HWND active)>;

// The pages in the order the models list them.
enum Page { kPaperPage, kFinishingPage, kColourPage, kBasicsPage };

// The page window holding a dialog item, among the pages shown so far.
inline HWND PageWith(HWND frame, int item)
{
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgItem(child, item))
            return child;
    return nullptr;
}

// The item of that id on any page shown so far.
inline HWND Item(HWND frame, int item)
{
    const HWND page = PageWith(frame, item);
    return page ? GetDlgItem(page, item) : nullptr;
}

inline void ShowPage(HWND frame, Page page) { qx::window::Click(GetDlgItem(frame, qx::compstui::TabControlId(page))); }
inline void PressOk(HWND frame) { qx::window::Click(GetDlgItem(frame, IDOK)); }
inline void PressCancel(HWND frame) { qx::window::Click(GetDlgItem(frame, IDCANCEL)); }

// Opens the settings of `printer` on `input` (the driver's defaults when null); each idle turn
// runs the next step. The answer of DocumentPropertiesW; `output` the record handed back.
inline LONG RunSheet(std::u16string_view printer, const PRIVDEVMODE* input, PRIVDEVMODE& output,
                     std::vector<Step> steps, DWORD mode = 0)
{
    size_t next = 0;
    qx::window::SetIdleScript([&](HWND active) {
        if (!active || next == steps.size())
            return false;
        steps[next++](active);
        return true;
    });
    const DWORD fMode = DM_COPY | DM_PROMPT | (input ? DM_MODIFY : 0) | mode;
    PRIVDEVMODE in = input ? *input : PRIVDEVMODE{};
    std::u16string name(printer);
    const LONG answer = DocumentPropertiesW(nullptr, nullptr, name.data(), &output.dm, input ? &in.dm : nullptr, fMode);
    EXPECT_EQ(next, steps.size()) << "every step ran";
    qx::window::SetIdleScript(nullptr);
    return answer;
}

} // namespace qx::driverui::test
