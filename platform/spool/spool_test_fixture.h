#pragma once
// A fresh machine root with the QX7 driver installed from the build's driver directory
// and a local printer "QX7 Series" on port "LPT1:".
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "platform/spool/spool_admin.h"
#include "platform/spool/winspool.h"
#include "platform/win/last_error.h"
#include "tests/support/machine_root.h"

namespace qx::spool::test {

inline constexpr const char16_t* kPrinter = u"QX7 Series";
// The driver's user-interface module: a recording stand-in, so the spooler's tests do not
// depend on what the real one does.
inline constexpr const char16_t* kTestUiModule = u"" SPOOL_TEST_UI_DIR "/libspool_test_ui.so";

class SpoolTest : public testing::Test {
protected:
    void SetUp() override
    {
        DriverInstall driver;
        driver.name = u"QX7";
        driver.directory = qx::test::DriverDirectory();
        driver.driverPath = u"libqeltakmd.so";
        driver.dataFile = u"libqeltamon.so";
        driver.configFile = kTestUiModule;
        driver.dependentFiles = {u"libqeltaddi.so", u"libqeltawin.so"};
        ASSERT_EQ(InstallDriver(driver), ERROR_SUCCESS);
        ASSERT_EQ(AddPrinter(kPrinter, u"QX7", u"LPT1:", PRINTER_ATTRIBUTE_LOCAL), ERROR_SUCCESS);
    }

    void TearDown() override { SetWriteBehaviourForTests({}); }

    HANDLE Open(const char16_t* name = kPrinter, ACCESS_MASK access = PRINTER_ALL_ACCESS)
    {
        PRINTER_DEFAULTSW defaults {nullptr, nullptr, access};
        HANDLE printer = nullptr;
        EXPECT_TRUE(OpenPrinterW(name, &printer, &defaults));
        return printer;
    }

    // A level's record as the caller sees it: the needed size asked first, then the record.
    std::vector<BYTE> PrinterInfo(HANDLE printer, DWORD level)
    {
        DWORD needed = 0;
        EXPECT_FALSE(GetPrinterW(printer, level, nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        std::vector<BYTE> buffer(needed);
        EXPECT_TRUE(GetPrinterW(printer, level, buffer.data(), needed, &needed));
        return buffer;
    }

    static std::string ReadFile(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static std::vector<std::string> Entries(const std::filesystem::path& directory)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    qx::test::ScopedMachineRoot root_;
};

} // namespace qx::spool::test
