#pragma once
// The fixture of the tests that open the settings sheet on each model: a fresh window system,
// the user's country and the model's printer installed.
#include <gtest/gtest.h>

#include "platform/window/headless.h"
#include "ui/driverui/driverui_test_support.h"

namespace qx::driverui::test {

// A model the sheet is opened on; its tag names the test case and its pictures.
struct SheetModel {
    const char16_t* printer;
    const char16_t* model;
    const char* tag;
};

// Each test on a printer of the model named by the parameter's `printer` and `model`.
template <class Param>
class SheetTest : public testing::TestWithParam<Param> {
protected:
    void SetUp() override
    {
        qx::window::ResetForTest();
        SetCountry(1);
        InstallPrinter(this->GetParam().printer, this->GetParam().model);
    }
    void TearDown() override
    {
        SetCountry(0);
        qx::window::ResetForTest();
    }
};

} // namespace qx::driverui::test
