/*
 * Checks the settings stores through their public functions, and the database runs beneath them
 * where several writes must stand or fall together. Each test has its own machine root, so the
 * stores start empty. Most tests write through one SettingsKey and read through another built from
 * the same names, which works because a key is only a scope and a path. Two tests go beneath that
 * layer: one counts commits through an observer, the other limits the size of the database to
 * force a failure.
 */
#include "platform/store/settings.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/store/database.h"
#include "tests/support/machine_root.h"

namespace {

using namespace qx::store;

class SettingsTest : public testing::Test {
protected:
    qx::test::ScopedMachineRoot root_;
};

TEST_F(SettingsTest, TypedValuesRoundTrip)
{
    SettingsKey machine = PerMachine();
    EXPECT_EQ(machine.GetDword(u"Options"), std::nullopt);
    ASSERT_EQ(machine.SetDword(u"Options", 3), ERROR_SUCCESS);
    // Read back in another case, since value names match without regard to it.
    EXPECT_EQ(machine.GetDword(u"options"), 3u);

    ASSERT_EQ(machine.SetString(u"ErrorSourceFile", u"vp_cap"), ERROR_SUCCESS);
    EXPECT_EQ(machine.GetString(u"ErrorSourceFile"), u"vp_cap");
    // Typed reads refuse values of another type instead of reinterpreting them.
    EXPECT_EQ(machine.GetDword(u"ErrorSourceFile"), std::nullopt);
    EXPECT_EQ(machine.GetString(u"Options"), std::nullopt);

    Value raw;
    ASSERT_EQ(machine.Get(u"ErrorSourceFile", raw), ERROR_SUCCESS);
    EXPECT_EQ(raw.type, REG_SZ);
    EXPECT_EQ(raw.data.size(), 14u); // six characters and the zero

    EXPECT_EQ(machine.Delete(u"OPTIONS"), ERROR_SUCCESS);
    EXPECT_EQ(machine.Delete(u"Options"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(machine.GetDword(u"Options"), std::nullopt);
}

TEST_F(SettingsTest, StoresAreSeparate)
{
    // The three keys differ in the last path part or in the hive, and either is enough to keep
    // their values apart.
    ASSERT_EQ(PerMachine().SetDword(u"Log", 1), ERROR_SUCCESS);
    EXPECT_EQ(PerPUMP().GetDword(u"Log"), std::nullopt);
    EXPECT_EQ(PerUserMachine().GetDword(u"Log"), std::nullopt);
    ASSERT_EQ(PerUserComboSetting(u"QuickSets", u"QX7").SetDword(u"QS:NumSettings", 2), ERROR_SUCCESS);
    EXPECT_EQ(PerUserComboSetting(u"Watermarks", u"QX7").GetDword(u"QS:NumSettings"), std::nullopt);
    EXPECT_EQ(PerUserComboSetting(u"QuickSets", u"QX5").GetDword(u"QS:NumSettings"), std::nullopt)
        << "each printer has its own";
    // Set and printer names become key names, so they match without case as well.
    EXPECT_EQ(PerUserComboSetting(u"quicksets", u"qx7").GetDword(u"QS:NumSettings"), 2u);
}

// Writes made in RunTogether are committed once, all or none; a Run inside that fails takes
// back only its own writes.
TEST_F(SettingsTest, WritesMadeTogetherAreKeptTogetherOrNotAtAll)
{
    int commits = 0;
    // The observer holds a reference to a local, so it must be removed before the test ends, as
    // the last line does.
    db::SetCommitObserverForTests([&commits] { ++commits; });
    const SettingsKey user = PerUserComboSetting(u"Watermarks", u"QX7");
    const LONG kept = db::RunTogether([&] {
        EXPECT_EQ(user.SetDword(u"Count", 2), ERROR_SUCCESS);
        EXPECT_EQ(user.SetString(u"Name", u"A"), ERROR_SUCCESS);
        EXPECT_EQ(user.GetDword(u"Count"), 2u) << "the writes read back before they are kept";
        // The inner run succeeds in writing "Refused" and then returns an error. That must undo
        // its own write while "Count" and "Name" from the outer change survive.
        EXPECT_EQ(db::Run(db::Mode::Write,
                          [&](db::Session&) {
                              EXPECT_EQ(user.SetDword(u"Refused", 1), ERROR_SUCCESS);
                              return static_cast<LONG>(ERROR_ACCESS_DENIED);
                          }),
                  ERROR_ACCESS_DENIED);
        return static_cast<LONG>(ERROR_SUCCESS);
    });
    EXPECT_EQ(kept, ERROR_SUCCESS);
    // Several calls wrote, yet there is one commit, made when the outermost change ended.
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(user.GetDword(u"Count"), 2u);
    EXPECT_EQ(user.GetString(u"Name"), u"A");
    EXPECT_EQ(user.GetDword(u"Refused"), std::nullopt);

    // Both writes succeed on their own; the error returned at the end is what drops them. The
    // commit count stays at 1 and the error comes back to the caller unchanged.
    const LONG dropped = db::RunTogether([&] {
        EXPECT_EQ(user.SetDword(u"Count", 1), ERROR_SUCCESS);
        EXPECT_EQ(user.Delete(u"Name"), ERROR_SUCCESS);
        return static_cast<LONG>(ERROR_CANCELLED);
    });
    EXPECT_EQ(dropped, ERROR_CANCELLED);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(user.GetDword(u"Count"), 2u);
    EXPECT_EQ(user.GetString(u"Name"), u"A");
    db::SetCommitObserverForTests({});
}

// A write that fills the store makes SQLite roll back the whole change itself: none of it is
// kept, no later write of the change commits on its own, and the change reports the failure.
TEST_F(SettingsTest, AChangeThatFillsTheStoreKeepsNoneOfIt)
{
    const SettingsKey user = PerUserComboSetting(u"Watermarks", u"QX7");
    // Both values exist before the limit is set, so the test can tell the old 1 from a 5 that
    // should have been dropped.
    ASSERT_EQ(user.SetDword(u"A", 1), ERROR_SUCCESS);
    ASSERT_EQ(user.SetDword(u"B", 1), ERROR_SUCCESS);
    ASSERT_EQ(db::Run(db::Mode::Read,
                      [](db::Session& session) {
                          db::Statement pages = session.Prepare("PRAGMA page_count");
                          EXPECT_TRUE(pages.Step());
                          EXPECT_LT(pages.Int(0), 60) << "the store must be able to grow a little";
                          // SQLite keeps this limit for the connection and not in the file, so it
                          // takes effect only if the later runs use the same connection. Starting
                          // below 60 pages leaves at least a few for the small writes.
                          session.Prepare("PRAGMA max_page_count = 64").Run();
                          return static_cast<LONG>(ERROR_SUCCESS);
                      }),
              ERROR_SUCCESS);
    LONG big = ERROR_SUCCESS;
    LONG after = ERROR_SUCCESS;
    const LONG together = db::RunTogether([&] {
        EXPECT_EQ(user.SetDword(u"A", 5), ERROR_SUCCESS);
        // 1 << 20 is 1,048,576 bytes. At SQLite's default page of 4096 bytes, 64 pages hold
        // 262,144, so this write cannot fit.
        big = user.Set(u"Big", REG_BINARY, std::vector<BYTE>(1 << 20, 0x5a));
        after = user.SetDword(u"B", 5);
        // Returns success although writes failed, to show that RunTogether reports the lost change
        // without help from its callback.
        return static_cast<LONG>(ERROR_SUCCESS);
    });
    EXPECT_NE(big, ERROR_SUCCESS) << "a megabyte does not fit";
    EXPECT_NE(after, ERROR_SUCCESS) << "a write after the change failed is refused";
    EXPECT_NE(together, ERROR_SUCCESS);
    // The write of 5 to A had succeeded before the store filled up, and it must be gone too.
    EXPECT_EQ(user.GetDword(u"A"), 1u);
    EXPECT_EQ(user.GetDword(u"B"), 1u);
    ASSERT_EQ(user.SetDword(u"C", 3), ERROR_SUCCESS) << "the next change starts afresh";
    EXPECT_EQ(user.GetDword(u"C"), 3u);
}

// Values of the one set every printer once shared: each printer's set starts as a copy of them.
TEST_F(SettingsTest, APrintersSetStartsAsTheOnceSharedSet)
{
    // The path is spelled out because the shared set has no function of its own in the header.
    const SettingsKey shared(Scope::User, std::u16string(kSettingsKeyPath) + u"\\ComboSettings\\QuickSets");
    ASSERT_EQ(shared.SetDword(u"QS:NumSettings", 1), ERROR_SUCCESS);
    ASSERT_EQ(shared.SetString(u"QS:Set:1", u"Kept"), ERROR_SUCCESS);
    // This printer has its own set before any copying, ready for the last check on QX5.
    ASSERT_EQ(PerUserComboSetting(u"QuickSets", u"QX5").SetDword(u"QS:NumSettings", 0), ERROR_SUCCESS);
    for (const char16_t* printer : {u"QX7", u"QX9"}) {
        ASSERT_EQ(AdoptSharedComboSetting(u"QuickSets", printer), ERROR_SUCCESS);
        EXPECT_EQ(PerUserComboSetting(u"QuickSets", printer).GetDword(u"QS:NumSettings"), 1u);
        EXPECT_EQ(PerUserComboSetting(u"QuickSets", printer).GetString(u"QS:Set:1"), u"Kept");
    }
    // Changes the copy so that a second adoption would show: had it copied again, the 0 would be
    // back to 1.
    ASSERT_EQ(PerUserComboSetting(u"QuickSets", u"QX7").SetDword(u"QS:NumSettings", 0), ERROR_SUCCESS);
    ASSERT_EQ(AdoptSharedComboSetting(u"QuickSets", u"QX7"), ERROR_SUCCESS);
    EXPECT_EQ(PerUserComboSetting(u"QuickSets", u"QX7").GetDword(u"QS:NumSettings"), 0u) << "copied once only";
    ASSERT_EQ(AdoptSharedComboSetting(u"QuickSets", u"QX5"), ERROR_SUCCESS);
    EXPECT_EQ(PerUserComboSetting(u"QuickSets", u"QX5").GetDword(u"QS:NumSettings"), 0u)
        << "a printer's own set is never replaced";
    // Neither set exists for this name. That counts as success, with nothing to read afterwards.
    EXPECT_EQ(AdoptSharedComboSetting(u"Watermarks", u"QX7"), ERROR_SUCCESS);
    EXPECT_EQ(PerUserComboSetting(u"Watermarks", u"QX7").GetDword(u"WMark:NumSettings"), std::nullopt);
}

TEST_F(SettingsTest, PrinterNamesStayInsideTheirOwnKey)
{
    // A connection name has backslashes of its own, which would otherwise split it into several
    // keys.
    SettingsKey connection = PerUserFriendlyName(u"\\\\server\\QX7");
    ASSERT_EQ(connection.SetString(u"PortName", u"LPT1:"), ERROR_SUCCESS);

    const std::u16string printers = std::u16string(kSettingsKeyPath) + u"\\Printers\\";
    HKEY key = nullptr;
    // Opens the expected key by its raw path, so the test does not lean on KeyNameOf to check
    // itself. No key named "server" may appear beside it.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (printers + u",,server,QX7").c_str(), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (printers + u"server").c_str(), 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    // An empty printer name leaves the path ending in a backslash, and the empty last level is
    // refused instead of writing to the parent key.
    EXPECT_EQ(PerUserFriendlyName(u"").SetDword(u"X", 1), ERROR_BAD_PATHNAME);
}

} // namespace
