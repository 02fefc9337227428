#pragma once
// The real settings sheet of the named-settings printer, opened through the spooler and
// driven one step per idle turn.
#include "ui/settings/testing/settings_fixture.h"
#include "ui/sheet/testing/sheet_script.h"

namespace qx::settings::test {

using qx::driverui::test::Item;
using qx::driverui::test::kFinishingPage;
using qx::driverui::test::PressOk;
using qx::driverui::test::ShowPage;
using qx::driverui::test::Step;

// The watermark choice on the finishing page.
inline constexpr int kWatermarkChoice = 3426;

// Opens the sheet of the printer on `input`; each idle turn runs the next step.
inline LONG RunSheet(const PRIVDEVMODE& input, PRIVDEVMODE& output, std::vector<Step> steps)
{
    return qx::driverui::test::RunSheet(kPrinter, &input, output, std::move(steps));
}

} // namespace qx::settings::test
