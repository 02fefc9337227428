// The printer services worked by keys alone, as a person without a mouse works them: each
// service started from Printer Services by its mnemonic and worked to its end, Printer Services
// then answering the keys from the button that started it; the arrows among radio buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/headless.h"
#include "services/sequences/service_exports.h"
#include "services/testing/service_test_support.h"

namespace {

using namespace qx::services::test;
using Log = std::vector<std::string>;

// A key to the focus, taken at once: the next key goes to where this one left the focus.
void Key(int key)
{
    qx::window::PressKey(key);
    qx::window::PumpMessages();
}
// Posted only: the service it starts runs once the script has returned.
void AltKey(int key) { qx::window::PressKeyWith(VK_MENU, key); }
int FocusId() { return GetFocus() ? GetDlgCtrlID(GetFocus()) : 0; }

// Dialog 181 by keys: in each set one press of Down chooses the second button, Tab goes on
// to the next set, and Enter presses Continue.
void ChooseEverySetByKeys()
{
    for (int set = 0; set < 5; ++set) {
        Key(VK_DOWN);
        Key(VK_TAB);
    }
    Key(VK_RETURN);
}

// The keys that work each dialog of the services to its end.
void WorkByKeys(int dialog)
{
    switch (dialog) {
    case 181: ChooseEverySetByKeys(); return;
    case 183: Key(VK_RIGHT); Key(VK_RETURN); return; // B, then Done
    default: Key(VK_RETURN); return;                 // the default button: on to the next step
    }
}

struct Service {
    char mnemonic;
    int button;
    Log log;
};

const Service kServices[] = {
    {'A', 4009, {"dialog 189", "dialog 171", "job 140", "dialog 181", "pml", "job 141", "dialog 182"}},
    {'L', 4010, {"dialog 189", "dialog 164", "job 129", "dialog 165", "job 130", "dialog 166", "job 131", "dialog 167"}},
    {'C', 4013, {"dialog 189", "dialog 184", "job 132", "dialog 183"}},
};

class ServicesByKeysTest : public testing::Test {
protected:
    void SetUp() override { qx::window::ResetForTest(); }
    void TearDown() override { qx::window::ResetForTest(); }
};

TEST_F(ServicesByKeysTest, AServiceWorkedToItsEndLeavesPrinterServicesAnsweringTheKeys)
{
    for (const char* printer : {kQx7, kQx5}) {
        for (const Service& service : kServices) {
            SCOPED_TRACE(testing::Message() << printer << ", Alt+" << service.mnemonic);
            const auto jobs = AddPrinter(printer, printer);
            int focusAfter = 0;
            DialogScript script(jobs, [&](int dialog, HWND, int round) {
                if (dialog != 189) {
                    WorkByKeys(dialog);
                    return true;
                }
                switch (round) {
                case 0: AltKey(service.mnemonic); return true;
                case 1:
                    focusAfter = FocusId();
                    // From the service's button Tab goes on to OK, and Enter there closes.
                    for (int button : {4009, 4010, 4013})
                        if (button > service.button)
                            Key(VK_TAB);
                    Key(VK_TAB);
                    Key(VK_RETURN);
                    return true;
                default: ADD_FAILURE() << "the keys did not close Printer Services"; return false;
                }
            });
            std::string name = printer;
            PrinterService(nullptr, nullptr, name.data(), 1);
            EXPECT_EQ(focusAfter, service.button) << "the button that started the service has the focus again";
            EXPECT_EQ(script.Log(), service.log);
        }
    }
}

// The arrows go from radio button to radio button, over the labels and swatches in their group;
// the button they come to is chosen.
TEST_F(ServicesByKeysTest, ArrowsMoveFromRadioButtonToRadioButton)
{
    struct Case {
        const char* what;
        std::vector<int> keys;
        int focus;
    };
    const Case alignment[] = {
        {"Tab to set C, Left", {VK_TAB, VK_TAB, VK_LEFT}, 1424},
        {"Right past the last button of set C", {VK_RIGHT}, 1420},
        {"Up from the first button of set C", {VK_UP}, 1424},
        {"Tab to set D, Left", {VK_TAB, VK_LEFT}, 1429},
    };
    const Case calibration[] = {
        {"Right from A", {VK_RIGHT}, 1501},
        {"Right from B", {VK_RIGHT}, 1502},
        {"Left from C, Left from B", {VK_LEFT, VK_LEFT}, 1500},
        {"Left from A", {VK_LEFT}, 1508},
        {"Down from I", {VK_DOWN}, 1500},
    };
    const auto walk = [](const Case* cases, size_t count) {
        return [cases, count](int, HWND window, int round) {
            const auto step = static_cast<size_t>(round);
            if (step > 0) {
                const Case& done = cases[step - 1];
                EXPECT_EQ(FocusId(), done.focus) << done.what;
                EXPECT_EQ(IsDlgButtonChecked(window, done.focus), BST_CHECKED) << done.what;
            }
            if (step == count) {
                Press(window, 2);
                return true;
            }
            for (const int key : cases[step].keys)
                Key(key);
            return true;
        };
    };
    {
        const auto jobs = AddPrinter(kQx7, kQx7);
        const auto inAlignment = walk(alignment, std::size(alignment));
        DialogScript script(jobs, [&](int dialog, HWND window, int round) {
            if (dialog == 171) {
                Press(window, 1409);
                return true;
            }
            return dialog == 181 && inAlignment(dialog, window, round);
        });
        AlignPenService(kQx7, "", 0, nullptr);
        EXPECT_EQ(script.Log(), (Log{"dialog 171", "job 140", "dialog 181"}));
    }
    {
        const auto jobs = AddPrinter(kQx7, kQx7);
        const auto inCalibration = walk(calibration, std::size(calibration));
        DialogScript script(jobs, [&](int dialog, HWND window, int round) {
            if (dialog == 184) {
                Press(window, 888);
                return true;
            }
            return dialog == 183 && inCalibration(dialog, window, round);
        });
        CalibrateColor(kQx7, "", 0, nullptr);
        EXPECT_EQ(script.Log(), (Log{"dialog 184", "job 132", "dialog 183"}));
    }
}

} // namespace
