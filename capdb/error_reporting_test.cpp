// The machine's last internal error, the messages of engine errors, their boxes and log entries.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "capdb/capdb_test_support.h"
#include "common/c32/csperprinter.h"
#include "common/c32/percis.h"
#include "inc/jvx_error.h"
#include "inc/monitor.h"
#include "platform/module/resource.h"
#include "platform/store/eventlog.h"
#include "platform/store/settings.h"
#include "platform/win/message_box.h"

namespace qx::capdb::test {
namespace {

constexpr char16_t kPrinter[] = u"Errors QX7";
constexpr char16_t kPort[] = u"LPT7:";
// The port name behind a fixed prefix; it has to change together with kPort.
constexpr char16_t kContext[] = u"JVXERROR-LPT7:";

// The buffer starts zeroed, so a string that is not found should come back empty; the tests assert
// non-empty texts before comparing with them.
std::u16string ResourceText(WORD id)
{
    WCHAR text[300] = {};
    LoadStringW(Monitor::hRes, id, text, 300);
    return text;
}

void SetSwitch(const char16_t* name, WORD value)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine(error).StoreWord(name, value);
}

// The directory part may end in a backslash, a slash or a drive colon, and the extension is kept.
// A null path is stored as an empty name.
TEST(LastErrorTest, KeepsCodeLineAndTheFileNameOfTheSource)
{
    struct Case {
        const char16_t* path;
        const char16_t* file;
    };
    const Case cases[] = {
        {u"D:\\build\\capdb\\vp_cap", u"vp_cap"},
        {u"/src/engine/graphobj.cpp", u"graphobj.cpp"},
        {u"C:nextband", u"nextband"},
        {u"ddipage", u"ddipage"},
        {nullptr, u""},
    };
    int line = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(JvxLogInternalError(-801 - line, c.path, line), 0);
        const LastError last = ReadLastError();
        EXPECT_EQ(static_cast<int32_t>(last.code), -801 - line);
        EXPECT_EQ(last.line, line);
        EXPECT_EQ(last.source, c.file);
        ++line;
    }
}

class ErrorBoxTest : public testing::Test {
protected:
    // The printer is installed once for the whole suite, while SetUp opens a new CSPerPrinter on
    // it for each test.
    static void SetUpTestSuite() { InstallPrinter(kPrinter, kQx7Model, kPort); }

    void SetUp() override
    {
        // Some tests turn these switches off or delete them, so both are set again before each
        // test.
        SetSwitch(u"DriverErrorMessageBox", 1);
        SetSwitch(u"DriverErrorLog", 1);
        ClearMessageBoxJournal();
        // Runs while the box counts as open, the only moment at which the held context can be
        // observed. Returning box.answer leaves the default answer unchanged.
        SetMessageBoxAnswerer([this](const MessageBoxRecord& box) {
            // The context of the printer's port is held while its box is up.
            contextHeld_ = Monitor::MonFreeMonitor(Monitor::MonUseMonitor(kContext)) == 1;
            return box.answer;
        });
        PerPrinterErr error = PerPrinterOK;
        printer_.emplace(error, kPort, kPrinter);
        ASSERT_EQ(error, PerPrinterOK);
    }

    // The answerer captures this fixture, so it must be removed before the fixture is destroyed.
    void TearDown() override { SetMessageBoxAnswerer({}); }

    size_t EventCount() const { return qx::store::ReadEventLog().size(); }

    std::optional<CSPerPrinter> printer_;
    // Written by the answerer only, so it stays false when no box appears; it has to be reset
    // before each case that checks it.
    bool contextHeld_ = false;
};

TEST_F(ErrorBoxTest, OneEngineCodeOfEachMessage)
{
    struct Case {
        int32_t code;
        DWORD message; // 0: nothing shown
        UINT style;
    };
    // Several codes lie inside a range and not at its end, such as -1101, -1110 and -512. -1234 is
    // in no range and takes the general message.
    const Case cases[] = {
        {0, 0, 0},
        {-6, 0, 0},
        {2300, 0, 0},
        {-1101, 0, 0},
        {-1110, 0, 0},
        {-1804, 0, 0},
        {-2103, 0, 0},
        {-805, 0x12000041, MB_ICONSTOP | MB_OK},
        {-1700, 0x13000001, MB_ICONSTOP | MB_OKCANCEL},
        {-2105, 0x12000043, MB_ICONSTOP | MB_OK},
        {-11, 0x15006747, MB_ICONSTOP | MB_OK | MB_HELP},
        {-100, 0x11000000, MB_ICONSTOP | MB_OK},
        {-900, 0x12000042, MB_ICONSTOP | MB_OK},
        {-702, 0x12000010, MB_ICONSTOP | MB_OK},
        {-512, 0x15007A48, MB_ICONSTOP | MB_OK | MB_HELP},
        {-1234, 0x12000040, MB_ICONSTOP | MB_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ClearMessageBoxJournal();
        contextHeld_ = false;
        // The journal is cleared for each case but the event log is not, so entries are judged by
        // how much the count grows.
        const size_t eventsBefore = EventCount();
        EXPECT_EQ(JvxHandleError(c.code, &*printer_), 0);
        const std::vector<MessageBoxRecord> boxes = MessageBoxJournal();
        const std::vector<qx::store::EventRecord> events = qx::store::ReadEventLog();
        if (c.message == 0) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(events.size(), eventsBefore);
            continue;
        }
        // For 0x12000041 the index is 0x41 = 65, which gives caption string 721 and text string
        // 577.
        const WORD index = c.message & 0xFF;
        const std::u16string caption = ResourceText(656 + index);
        const std::u16string text = ResourceText(512 + index);
        // Without these checks, missing strings would make the comparisons below pass with empty
        // texts on both sides.
        ASSERT_FALSE(caption.empty());
        ASSERT_FALSE(text.empty());
        ASSERT_EQ(boxes.size(), 1u);
        // The box title is the printer's name; the resource caption becomes the first paragraph of
        // the box text.
        EXPECT_EQ(boxes[0].caption, kPrinter);
        EXPECT_EQ(boxes[0].text, caption + u"\n\n" + text);
        EXPECT_EQ(boxes[0].type, c.style | MB_SYSTEMMODAL);
        EXPECT_TRUE(contextHeld_);
        ASSERT_EQ(events.size(), eventsBefore + 1);
        const qx::store::EventRecord& event = events.back();
        // The log entry is filed under the model, not the printer name, and carries just the
        // caption; the longer text appears in the box alone.
        EXPECT_EQ(event.source, kQx7Model);
        EXPECT_EQ(event.type, EVENTLOG_ERROR_TYPE);
        EXPECT_EQ(event.category, 0);
        EXPECT_EQ(event.eventId, c.message);
        EXPECT_EQ(event.strings, std::vector<std::u16string>{caption});
        EXPECT_TRUE(event.data.empty());
    }
    // The context is gone again.
    EXPECT_EQ(Monitor::MonFreeMonitor(Monitor::MonUseMonitor(kContext)), 0);
}

TEST_F(ErrorBoxTest, HandlingReadsTheLastErrorAndStoresItsDefaults)
{
    ClearLastError();
    // -6 shows no message, yet handling it still fills in the missing source and line of the last
    // error.
    JvxHandleError(-6, &*printer_);
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    WCHAR source[32] = {};
    EXPECT_EQ(store.RetrieveStr(u"ErrorSourceFile", source, 32), PerPrinterOK);
    EXPECT_EQ(std::u16string(source), u"unknown");
    qx::store::Value line;
    // Reading the raw store shows that the value exists; a 0 from RetrieveWord alone would not
    // prove that.
    ASSERT_EQ(qx::store::PerMachine().Get(u"ErrorLineNumber", line), ERROR_SUCCESS);
    EXPECT_EQ(store.RetrieveWord(u"ErrorLineNumber"), 0);
    // A last error that is already recorded must survive the handling of another code unchanged:
    // -3 stays, not -6.
    JvxLogInternalError(-3, u"vp_cap", 5);
    JvxHandleError(-6, &*printer_);
    const LastError last = ReadLastError();
    EXPECT_EQ(static_cast<int32_t>(last.code), -3);
    EXPECT_EQ(last.line, 5);
    EXPECT_EQ(last.source, u"vp_cap");
}

TEST_F(ErrorBoxTest, BoxesSwitchedOffShowNothingButStillLog)
{
    SetSwitch(u"DriverErrorMessageBox", 0);
    const size_t eventsBefore = EventCount();
    // With the box suppressed the answer is 1, the same number as IDOK.
    EXPECT_EQ(Monitor::MonDoError(0x12000041, kPrinter, kQx7Model, nullptr), 1);
    JvxHandleError(-805, &*printer_);
    EXPECT_TRUE(MessageBoxJournal().empty());
    // One entry comes from the direct MonDoError call and one from JvxHandleError.
    EXPECT_EQ(EventCount(), eventsBefore + 2);
}

TEST_F(ErrorBoxTest, LoggingSwitchedOffWritesNoEntry)
{
    SetSwitch(u"DriverErrorLog", 0);
    const size_t eventsBefore = EventCount();
    Monitor::MonDoError(0x12000041, kPrinter, kQx7Model, nullptr);
    EXPECT_EQ(MessageBoxJournal().size(), 1u);
    EXPECT_EQ(EventCount(), eventsBefore);
}

TEST_F(ErrorBoxTest, SwitchesAreStoredOnFirstUse)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    // Removes the values SetUp stored, so the call below has to fall back on its defaults, which
    // are on for both switches.
    store.Delete(u"DriverErrorMessageBox");
    store.Delete(u"DriverErrorLog");
    EXPECT_EQ(Monitor::MonDoError(0x12000041, kPrinter, kQx7Model, nullptr), IDOK);
    EXPECT_EQ(store.RetrieveWord(u"DriverErrorMessageBox"), 1);
    EXPECT_EQ(store.RetrieveWord(u"DriverErrorLog"), 1);
}

TEST_F(ErrorBoxTest, BoxKindsAndTheShowBits)
{
    struct Case {
        DWORD message;
        std::optional<UINT> style; // nothing: no box
    };
    // The top hex digit holds the show bits and the next one the box kind: 0x28000041 is show 2,
    // kind 8. Kinds 0 and 9 get a plain OK box without an icon.
    const Case cases[] = {
        {0x11000041, MB_ICONSTOP | MB_OK},
        {0x28000041, MB_ICONSTOP | MB_OK},
        {0x13000041, MB_ICONSTOP | MB_OKCANCEL},
        {0x14000041, MB_ICONSTOP | MB_OK | MB_HELP},
        {0x16000041, MB_ICONSTOP | MB_OKCANCEL | MB_HELP},
        {0x17000041, MB_ICONSTOP | MB_RETRYCANCEL | MB_HELP},
        {0x10000041, MB_OK},
        {0x19000041, MB_OK},
        {0x30000041, std::nullopt}, // both show bits: no box
        {0x02000041, std::nullopt},
        {0x00000000, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.message);
        ClearMessageBoxJournal();
        const WORD answer = Monitor::MonDoError(c.message, kPrinter, nullptr, nullptr);
        const std::vector<MessageBoxRecord> boxes = MessageBoxJournal();
        if (!c.style) {
            EXPECT_EQ(answer, 1);
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].type, *c.style | MB_SYSTEMMODAL);
        EXPECT_EQ(answer, DefaultMessageBoxAnswer(*c.style));
    }
}

TEST_F(ErrorBoxTest, TheBoxAnswerIsReturned)
{
    // Replaces the fixture's answerer. Kind 7 offers Retry and Cancel, and IDRETRY differs from
    // the 1 returned when no box is shown, so the answer must have come from the box.
    SetMessageBoxAnswerer([](const MessageBoxRecord&) { return IDRETRY; });
    EXPECT_EQ(Monitor::MonDoError(0x17000041, kPrinter, nullptr, nullptr), IDRETRY);
}

TEST_F(ErrorBoxTest, ErrorTextsAndCaptionsByMessageCode)
{
    WCHAR text[300] = {};
    // Index 0x48 = 72 leads to 512 + 72 = 584 for the text and 656 + 72 = 728 for the caption. The
    // returned length excludes the terminating null.
    EXPECT_EQ(Monitor::MonLoadErrorString(0x15007A48, text, 300), ResourceText(584).size());
    EXPECT_EQ(std::u16string(text), ResourceText(584));
    EXPECT_EQ(Monitor::MonLoadErrorCaption(0x15007A48, text, 300), ResourceText(728).size());
    EXPECT_EQ(std::u16string(text), ResourceText(728));
}

TEST_F(ErrorBoxTest, MessagesTakeStringIdsOrTexts)
{
    EXPECT_EQ(Monitor::MonDoMessage(nullptr, MAKEINTRESOURCEW(728), u"Plain text", MB_OKCANCEL), IDOK);
    const std::vector<MessageBoxRecord> boxes = MessageBoxJournal();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, ResourceText(728));
    EXPECT_EQ(boxes[0].text, u"Plain text");
    // The type arrives as passed; MB_SYSTEMMODAL is not added here, unlike in the boxes of
    // MonDoError.
    EXPECT_EQ(boxes[0].type, MB_OKCANCEL);
}

} // namespace
} // namespace qx::capdb::test
