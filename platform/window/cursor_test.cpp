// Cursors: a module's own cursor loads only when the module holds it; system cursors always.
#include <gtest/gtest.h>

#include <iterator>

#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/win/last_error.h"
#include "platform/window/winuser.h"

namespace {

const unsigned char kGroup[] = {0, 0, 2, 0, 1, 0, 32, 0, 64, 0, 1, 0, 1, 0, 0, 1, 0, 0, 77, 0};
// The table's single entry has the id 77, which leaves 78 as an id the module does not hold.
const QxResourceEntry kEntries[] = {{{12, nullptr}, {77, nullptr}, 0, kGroup, sizeof kGroup}};
const QxResourceTable kTable{kEntries, std::size(kEntries), nullptr, 0};

} // namespace

QX_MODULE_RESOURCES(kTable)

namespace {

TEST(Cursors, AModulesCursorLoadsOnlyWhenTheModuleHoldsIt)
{
    const HMODULE self = GetModuleHandleW(nullptr);
    const HANDLE own = LoadCursorW(self, MAKEINTRESOURCEW(77));
    EXPECT_NE(own, nullptr);
    // The error is cleared first, so the code checked below must come from the failed load and not
    // from an earlier call.
    SetLastError(0);
    EXPECT_EQ(LoadCursorW(self, MAKEINTRESOURCEW(78)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    // A null module asks for a system cursor, so this load does not depend on the table above.
    EXPECT_NE(LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)), nullptr) << "the arrow of the system";
    EXPECT_TRUE(DestroyCursor(own));
    EXPECT_FALSE(DestroyCursor(nullptr));
}

} // namespace
