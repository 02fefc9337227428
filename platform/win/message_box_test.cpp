/*
 * Checks the answers, the journal and the last error of message boxes through the public calls.
 * The answerer and the journal are process-wide, so the fixture clears both before a test and
 * removes the answerer after it; the journal counts and positions checked here depend on that
 * start.
 */
#include "platform/win/message_box.h"

#include "platform/win/last_error.h"

#include <gtest/gtest.h>

namespace {

class MessageBoxPolicy : public ::testing::Test {
protected:
    void SetUp() override
    {
        qx::SetMessageBoxAnswerer(nullptr);
        qx::ClearMessageBoxJournal();
    }
    // The scripts capture locals of the test body by reference, so none may stay installed once
    // the body has returned.
    void TearDown() override { qx::SetMessageBoxAnswerer(nullptr); }
};

TEST_F(MessageBoxPolicy, WithoutAnAnswererTheDefaultButtonAnswers)
{
    const struct {
        UINT type;
        int expected;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONERROR | MB_SYSTEMMODAL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
        {MB_OK | MB_HELP | MB_DEFBUTTON2, IDOK},       // the Help button closes nothing
        {MB_YESNO | MB_DEFBUTTON4, IDYES},             // past the last button: the first
        {MB_OK | MB_SERVICE_NOTIFICATION, IDOK},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", c.type), c.expected) << std::hex << c.type;
    // One record per case, those that fall back to the first button included.
    EXPECT_EQ(qx::MessageBoxJournal().size(), std::size(cases));
}

TEST_F(MessageBoxPolicy, JournalRecordsEveryBoxAndCanBeCleared)
{
    MessageBoxW(nullptr, u"Paper out", u"QX7 on LPT1:", MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
    // Covers two conversions at once: the null caption becomes Error, and the UTF-8 bytes C3 BC
    // become the single unit U+00FC.
    MessageBoxA(nullptr, "D\xc3\xbcsen", nullptr, MB_YESNO);
    const std::vector<qx::MessageBoxRecord> journal = qx::MessageBoxJournal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].caption, u"QX7 on LPT1:");
    EXPECT_EQ(journal[0].text, u"Paper out");
    EXPECT_EQ(journal[0].type, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
    EXPECT_EQ(journal[0].answer, IDOK);
    EXPECT_EQ(journal[1].caption, u"Error");
    EXPECT_EQ(journal[1].text, u"D\u00fcsen");
    EXPECT_EQ(journal[1].answer, IDYES);
    qx::ClearMessageBoxJournal();
    EXPECT_TRUE(qx::MessageBoxJournal().empty());
}

TEST_F(MessageBoxPolicy, AnInstalledScriptAnswersAndSeesTheDefault)
{
    std::vector<int> defaultsSeen;
    qx::SetMessageBoxAnswerer([&](const qx::MessageBoxRecord& box) {
        defaultsSeen.push_back(box.answer);
        return box.text == u"Delete?" ? IDNO : box.answer;
    });
    EXPECT_EQ(MessageBoxW(nullptr, u"Delete?", u"Uninstall", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, u"Go on?", u"Uninstall", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    // The first default is IDYES although the script answered IDNO: it sees the record before its
    // own answer is stored, while the journal holds the answer given.
    EXPECT_EQ(defaultsSeen, (std::vector<int>{IDYES, IDCANCEL}));
    EXPECT_EQ(qx::MessageBoxJournal().front().answer, IDNO);
}

TEST_F(MessageBoxPolicy, UnknownButtonSetFailsWithoutAskingAnyone)
{
    bool asked = false;
    qx::SetMessageBoxAnswerer([&](const qx::MessageBoxRecord&) {
        asked = true;
        return IDOK;
    });
    // Masked with MB_TYPEMASK this stays 15, past the last known set, 6. The script would return
    // IDOK, so 0 shows it was passed over.
    EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", 0x0000000F), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_MSGBOX_STYLE));
    EXPECT_FALSE(asked);
}

} // namespace
