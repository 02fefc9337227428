/*
 * Checks the UOI_FLAGS answer for the process window station: the visible bit has to follow the
 * idle script, which is process-wide state and so is reset before and after, and bad arguments
 * have to fail yet still report the needed size.
 */
#include <gtest/gtest.h>

#include "platform/win/last_error.h"
#include "platform/window/headless.h"
#include "platform/window/window_station.h"

namespace {

DWORD StationFlags()
{
    // Starts with fInherit TRUE so that the check below proves the call wrote the structure.
    USEROBJECTFLAGS flags{TRUE, TRUE, 0xFFFF};
    DWORD needed = 0;
    EXPECT_TRUE(GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags, &needed));
    EXPECT_EQ(needed, sizeof flags);
    EXPECT_FALSE(flags.fInherit);
    return flags.dwFlags;
}

TEST(WindowStation, VisibleOnlyWhileAScriptStandsInForAUser)
{
    qx::window::ResetForTest();
    EXPECT_EQ(StationFlags() & WSF_VISIBLE, 0u) << "no script: nobody can answer a window";
    qx::window::SetIdleScript([](HWND) { return false; });
    EXPECT_EQ(StationFlags() & WSF_VISIBLE, WSF_VISIBLE);
    qx::window::ResetForTest();
    EXPECT_EQ(StationFlags() & WSF_VISIBLE, 0u);
}

TEST(WindowStation, RefusesOtherObjectsIndexesAndShortBuffers)
{
    USEROBJECTFLAGS flags{};
    DWORD needed = 0;
    // Each row spoils one argument: a null object, an index other than UOI_FLAGS, or a buffer one
    // byte short.
    struct Case {
        HANDLE object;
        int index;
        DWORD length;
        DWORD error;
    } const cases[] = {
        {nullptr, UOI_FLAGS, sizeof flags, ERROR_INVALID_PARAMETER},
        {GetProcessWindowStation(), 2, sizeof flags, ERROR_INVALID_PARAMETER},
        {GetProcessWindowStation(), UOI_FLAGS, sizeof flags - 1, ERROR_INSUFFICIENT_BUFFER},
    };
    for (const Case& c : cases) {
        // Cleared so that the previous row's error cannot pass for this one's.
        SetLastError(0);
        EXPECT_FALSE(GetUserObjectInformationW(c.object, c.index, &flags, c.length, &needed));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error));
        EXPECT_EQ(needed, sizeof flags) << "the caller learns the size it needs";
    }
}

} // namespace
