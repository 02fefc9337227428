#pragma once
// The real settings sheet, opened through the spooler and driven one step per idle turn.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/spool/driver_ui.h"
#include "platform/window/headless.h"
#include "ui/settings/testing/settings_fixture.h"

namespace qx::settings::test {

// A step acts on the active window: the sheet's frame, or a dialog over it.
using Step = std::function<void(HWND active)>;

// The item of that id on any page of the frame.
inline HWND Item(HWND frame, int item)
{
    for (HWND page = GetWindow(frame, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT))
        if (HWND found = GetDlgItem(page, item))
            return found;
    return nullptr;
}

// Opens the sheet of the printer on `input`; each idle turn runs the next step.
inline LONG RunSheet(const PRIVDEVMODE& input, PRIVDEVMODE& output, std::vector<Step> steps)
{
    size_t next = 0;
    qx::window::SetIdleScript([&](HWND frame) {
        if (!frame || next == steps.size())
            return false;
        steps[next++](frame);
        return true;
    });
    PRIVDEVMODE in = input;
    std::u16string name(kPrinter);
    const LONG answer =
        DocumentPropertiesW(nullptr, nullptr, name.data(), &output.dm, &in.dm, DM_COPY | DM_PROMPT | DM_MODIFY);
    EXPECT_EQ(next, steps.size()) << "every step ran";
    qx::window::SetIdleScript(nullptr);
    return answer;
}

inline void PressOk(HWND frame) { qx::window::Click(GetDlgItem(frame, IDOK)); }

} // namespace qx::settings::test
