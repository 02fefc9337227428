/*
 * Drives the dialogs without a user. A test may add models, queue script steps and open a job;
 * writing the first band then brings up the dialog, and the headless window system runs a step per
 * idle round. Added models are served by a capability source laid over the active one. OpenJob
 * resets the window system, so RunScript has to come after it.
 */
#include "ddi/dialogs/dialog_test_support.h"

#include <cstring>
#include <map>
#include <memory>
#include <span>

#include "capdb/cap_source.h"
#include "common/c32/percis.h"
#include "ddi/winnt/spooler_entry.h"
#include "engine/engine_test_support.h"
#include "inc/km_packets.h"
#include "inc/vp_cap.h"
#include "inc/vp_registry.h"
#include "kmd/default_record.h"
#include "platform/spool/winspool.h"
#include "platform/win/message_box.h"
#include "platform/window/headless.h"

namespace ddi::test {
namespace {

using kmdtest::Bytes;

constexpr WORD kQx7Base = 10300;
constexpr WORD kFirstFreeBase = 10400;
constexpr WORD kBaseStep = 100;
constexpr WORD kTablesPerModel = 13;

// QELTAMON's tables with the test models added after the shipped ones.
class TestModelTables final : public qx::capdb::CapabilitySource {
public:
    // Keeps a reference to the source active until now, which therefore has to outlive this object
    // and still answers for the ids not added here.
    explicit TestModelTables(const std::vector<TestModel>& models) : module_(qx::capdb::ActiveCapabilitySource())
    {
        WORD base = kFirstFreeBase;
        for (const TestModel& model : models) {
            // A base whose name string is not empty is taken. If 10400 is in use, 10500 is tried
            // next.
            while (!module_.String(base).empty())
                base += kBaseStep;
            names_[base] = model.name;
            UISETTINGS settings;
            // Each model starts from a full copy of the QX7 settings, so the fields not replaced
            // below keep valid values.
            const auto shipped = module_.Table(kQx7Base + kCapSubUISettings);
            std::memcpy(&settings, shipped.data(), sizeof settings);
            settings.wDialogTemplate = model.dialogTemplate;
            settings.dwUIFlags = model.dialogFlags;
            settings.dwClassFlags = model.penFlags;
            auto& bytes = settings_[base];
            bytes.resize(sizeof settings);
            std::memcpy(bytes.data(), &settings, sizeof settings);
            base += kBaseStep;
        }
        // Comes last, so the tables are complete before lookups can reach them.
        qx::capdb::UseCapabilitySource(this);
    }

    std::span<const BYTE> Table(WORD id) const override
    {
        // Ids split into a model base and a table offset: 10405 gives base 10400 and offset 5,
        // which for an added model is read from 10305.
        const WORD base = id - id % kBaseStep;
        if (!names_.contains(base))
            return module_.Table(id);
        if (id - base == kCapSubUISettings)
            return settings_.at(base);
        // Offsets past the last table give an empty span, so an added model does not run into ids
        // beyond the QX7's tables.
        return id - base <= kTablesPerModel ? module_.Table(kQx7Base + id - base) : std::span<const BYTE>();
    }
    std::u16string String(WORD id) const override
    {
        const auto name = names_.find(id);
        return name != names_.end() ? name->second : module_.String(id);
    }

private:
    const qx::capdb::CapabilitySource& module_;
    std::map<WORD, std::u16string> names_;
    std::map<WORD, std::vector<BYTE>> settings_;
};

} // namespace

// Looks for the value before reading it as a word, so a test can tell "not stored" from a stored
// 0.
std::optional<WORD> Stored(LPCWSTR name)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    DWORD value = 0;
    DWORD length = 0;
    if (store.RetrieveGenericBytes(name, &value, sizeof value, &length) == PerPrinterErrNotFound)
        return std::nullopt;
    return store.RetrieveWord(name);
}

void Store(LPCWSTR name, std::optional<WORD> value)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    if (value)
        store.StoreWord(name, *value);
    else
        store.Delete(name);
}

void RunScript(std::vector<Step> steps)
{
    // The window system runs a copy of the script each time: the position is shared.
    auto next = std::make_shared<size_t>(0);
    qx::window::SetIdleScript([steps = std::move(steps), next](HWND dialog) {
        // Returning false tells the window system that the script has nothing more to do, either
        // because the steps ran out or because there is no dialog.
        if (*next == steps.size() || !dialog)
            return false;
        // The position moves on before the step runs, so a step that re-enters the idle loop, say
        // by opening a message box, does not start itself again.
        steps[(*next)++](dialog);
        return true;
    });
}

Step ClickOn(int control)
{
    return [control](HWND dialog) { qx::window::Click(GetDlgItem(dialog, control)); };
}

void AddHelpSteps(std::vector<Step>& steps, int control, DWORD topic)
{
    for (const bool contextMenu : {false, true}) {
        steps.push_back([control, contextMenu](HWND dialog) {
            // Emptied first, so the checking step counts calls from this request alone.
            qx::window::ClearHelpJournal();
            const HWND window = GetDlgItem(dialog, control);
            contextMenu ? qx::window::AskContextHelp(window) : qx::window::AskHelp(window);
        });
        // The check is a step of its own because the help request may be handled after the asking
        // step has returned.
        steps.push_back([control, topic, contextMenu](HWND) {
            const auto calls = qx::window::HelpJournal();
            if (topic == 0) {
                EXPECT_TRUE(calls.empty()) << control;
                return;
            }
            ASSERT_EQ(calls.size(), 1u) << control;
            EXPECT_EQ(calls[0].command, contextMenu ? HELP_CONTEXTMENU : HELP_WM_HELP);
            EXPECT_EQ(calls[0].pairs, (std::vector<DWORD>{static_cast<DWORD>(control), topic}));
        });
    }
}

// The static is built on the first call, so models passed by later calls in the same process are
// ignored. A test program has to name all its models at once.
void AddTestModels(const std::vector<TestModel>& models)
{
    // Lives as long as the process: capability objects load their tables lazily.
    static const TestModelTables tables(models);
}

void DialogJob::TearDown()
{
    // The job is closed while the answerer and the window system are still in place, as ending it
    // may use them.
    CloseJob();
    qx::SetMessageBoxAnswerer({});
    qx::window::ResetForTest();
}

void DialogJob::OpenJob(std::u16string_view printer, const PRIVDEVMODE& record, std::u16string document)
{
    // Lets a test open several jobs in turn; the handles of the previous one are released first.
    CloseJob();
    qx::window::ResetForTest();
    qx::ClearMessageBoxJournal();
    // Gives back the answer already in the record, so no message box waits for a user.
    qx::SetMessageBoxAnswerer([](const qx::MessageBoxRecord& box) { return box.answer; });
    const std::u16string name(printer);
    ASSERT_TRUE(OpenPrinterW(name.c_str(), &printer_, nullptr));
    WCHAR type[] = u"RAW";
    DOC_INFO_1W info{document.data(), nullptr, type};
    jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
    job_ = KVDrvSplStartDoc(printer_, jobId_, 1);
    ASSERT_NE(job_, nullptr);
    const auto* bytes = reinterpret_cast<const BYTE*>(&record);
    // The job record travels as one start-document packet: the command word, the raw record bytes
    // and a closing zero word. After it the device context is ready for Dc().
    ASSERT_TRUE(Write(Bytes()
                          .U32(KM_STARTDOC | kKMGroupComplete)
                          .Append(std::vector<BYTE>(bytes, bytes + sizeof record))
                          .U32(0)
                          .Data()));
}

void DialogJob::CloseJob()
{
    // The driver's side ends before the spooler's document, and the printer handle they both use
    // is closed last. Null checks let this run twice or after a failed open.
    if (job_) {
        DrvSplEndDoc(job_);
        DrvSplClose(job_);
        EndDocPrinter(printer_);
    }
    if (printer_)
        ClosePrinter(printer_);
    job_ = printer_ = nullptr;
}

BOOL DialogJob::Write(std::vector<BYTE> chunk)
{
    DWORD written = 0;
    return DrvSplWritePrinter(job_, chunk.data(), static_cast<DWORD>(chunk.size()), &written);
}

BOOL DialogJob::FirstBand()
{
    const auto control = [](DWORD type) { return Bytes().U32(type | kKMGroupComplete).Data(); };
    // The page has to start before banding does; if the first write fails, the second is not sent.
    return Write(control(KM_STARTPAGE)) && Write(control(KM_STARTBANDING));
}

int32_t DialogJob::TakeCancelWord()
{
    int32_t cancelWord = 0;
    JvxGetCancelState(Dc().pPrinter, static_cast<int32_t>(Dc().dwCancelSelector), &cancelWord);
    // Clearing the word makes a second call report only a cancel that came after the first.
    JvxSetCancelState(Dc().pPrinter, static_cast<int32_t>(Dc().dwCancelSelector), 0);
    return cancelWord;
}

} // namespace ddi::test
