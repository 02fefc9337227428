/*
 * Registers a two-entry resource table with the test module and looks it up through the resource
 * functions, from load through lock and unlock to free. The fixture points the module handle at
 * the running executable before each test and clears it afterwards. The failure cases check that a
 * missing resource or entry point gives kPlatNotFound and leaves the output pointer null.
 */
#include "engine/imaging/plat_resources.h"

#include "engine/imaging/plat_status.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

const unsigned char kTable7[] = {1, 2, 3, 4, 5};
const unsigned char kOtherType[] = {9};

// Only the first entry has the table type. Entry 8 exists under type 10, so a lookup that compared
// names alone would wrongly find it.
const QxResourceEntry kEntries[] = {
    {{kPlatTableResourceType, nullptr}, {7, nullptr}, 0, kTable7, sizeof kTable7},
    {{10, nullptr}, {8, nullptr}, 0, kOtherType, sizeof kOtherType},
};
const QxResourceTable kTable{kEntries, std::size(kEntries), nullptr, 0};

} // namespace

QX_MODULE_RESOURCES(kTable)

namespace {

class PlatResources : public ::testing::Test {
protected:
    void SetUp() override { PlatSetModuleHandle(GetModuleHandleW(nullptr)); }
    void TearDown() override { PlatSetModuleHandle(nullptr); }
};

TEST_F(PlatResources, LoadsTheModulesOwnTables)
{
    HGLOBAL handle = nullptr;
    DWORD size = 0;
    ASSERT_EQ(PlatLoadResource(7, &handle, &size), kPlatOk);
    EXPECT_EQ(size, sizeof kTable7);
    const void* data = nullptr;
    ASSERT_EQ(PlatLockResource(handle, &data), kPlatOk);
    // The last of the five bytes is read, so data cut short would show.
    EXPECT_EQ(static_cast<const unsigned char*>(data)[4], 5);
    EXPECT_EQ(PlatUnlockResource(handle), kPlatOk);
    EXPECT_EQ(PlatFreeResource(handle), kPlatOk);
}

TEST_F(PlatResources, MissingTablesAndOtherTypesAreNotFound)
{
    HGLOBAL handle = nullptr;
    EXPECT_EQ(PlatLoadResource(8, &handle), kPlatNotFound);
    EXPECT_EQ(PlatLoadResource(101, &handle), kPlatNotFound);
    EXPECT_EQ(handle, nullptr);
    const void* data = nullptr;
    EXPECT_EQ(PlatLockResource(nullptr, &data), kPlatNotFound);
}

TEST_F(PlatResources, BindsEntryPointsOrSaysTheyAreMissing)
{
    FARPROC entry = nullptr;
    EXPECT_EQ(PlatGetProcAddress(GetModuleHandleW(nullptr), "NoSuchEntryPoint", &entry), kPlatNotFound);
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(PlatLoadLibrary("QELTANOPE"), nullptr);
}

} // namespace
