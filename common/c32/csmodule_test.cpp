#include "common/c32/c32_status.h"
#include "common/c32/csmodule.h"
#include "tests/support/machine_root.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// libc32probe.so lies beside this test program only; libqeltac32.so only in the driver
// directory. A bare name must be looked up beside the caller, not beside the library.
TEST(CSLoadLibraryTest, FindsABareNameBesideTheCaller)
{
    ASSERT_FALSE(std::filesystem::exists(qx::test::DriverDirectory() / "libc32probe.so"));
    HMODULE module = nullptr;
    ASSERT_EQ(CSLoadLibrary(u"C32PROBE.DLL", &module), 0);
    ASSERT_NE(module, nullptr);
    FARPROC function = nullptr;
    ASSERT_EQ(CSGetProcAddress(module, "C32ProbeAnswer", &function), 0);
    EXPECT_EQ(reinterpret_cast<int (*)()>(function)(), 42);
    EXPECT_EQ(CSGetProcAddress(module, "NoSuchEntry", &function), CSErrProcNotFound);
    EXPECT_EQ(function, nullptr);
    EXPECT_EQ(CSFreeLibrary(module), 0);

    EXPECT_EQ(CSLoadLibrary(u"QELTAC32", &module), CSErrModuleNotFound);
    EXPECT_EQ(module, nullptr);
}

TEST(CSLoadLibraryTest, RefusesNamesThatLeaveTheDirectory)
{
    HMODULE module = nullptr;
    for (const char16_t* name : {u"../driver/QELTAC32", u"sub/C32PROBE", u"", u"."})
        EXPECT_LT(CSLoadLibrary(name, &module), 0);
    EXPECT_LT(CSLoadLibrary(nullptr, &module), 0);
    EXPECT_LT(CSLoadLibrary(u"C32PROBE", nullptr), 0);
    FARPROC function = nullptr;
    EXPECT_LT(CSGetProcAddress(nullptr, "C32ProbeAnswer", &function), 0);
    EXPECT_LT(CSFreeLibrary(nullptr), 0);
}

} // namespace
