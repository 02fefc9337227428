#pragma once
// Fixtures of the print-time dialogs' tests: the machine's stored switches, scripts that stand in
// for the user, test models beside the shipped ones and a job of an installed printer stopped
// before its first band.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "inc/capability_records.h"
#include "inc/device_context.h"
#include "inc/page_data.h"
#include "inc/privdevmode.h"
#include "platform/win/types.h"
#include "platform/window/winuser.h"

namespace ddi::test {

std::optional<WORD> Stored(LPCWSTR name);
// Stores the word, or removes the value for none.
void Store(LPCWSTR name, std::optional<WORD> value);

// One script step per idle round of the dialog's loop; the last one ends the dialog.
using Step = std::function<void(HWND dialog)>;
void RunScript(std::vector<Step> steps);
Step ClickOn(int control);
// Asks help on the control by the help key and by the context menu, each followed by a step that
// checks the one help call it made, with `topic` (0: none).
void AddHelpSteps(std::vector<Step>& steps, int control, DWORD topic);

// Models made of the QX7's tables with other user-interface settings, known while the process runs.
struct TestModel {
    std::u16string name;
    WORD dialogTemplate;
    DWORD dialogFlags;
    DWORD penFlags;
};
void AddTestModels(const std::vector<TestModel>& models);

// A job on an installed printer whose job record has been read: the device context the first band
// works on.
class DialogJob : public testing::Test {
protected:
    void TearDown() override;

    void OpenJob(std::u16string_view printer, const PRIVDEVMODE& record, std::u16string document = u"Report");
    void CloseJob();
    BOOL Write(std::vector<BYTE> chunk);
    // The first band of the first page, where the job asks its questions.
    BOOL FirstBand();
    // The job's cancel word, cleared once read.
    int32_t TakeCancelWord();

    DeviceContext& Dc() const { return *static_cast<DeviceContext*>(job_); }
    PAGEPRIVATE& Page() const { return Dc().pPageData->abPrivate; }
    // The fields sit at odd offsets of the packed page record: read and written by value.
    WORD ColourFlags() const { return Page().wColorMode; }
    WORD Media() const { return Page().wMediaId; }
    WORD Quality() const { return Page().wQuality; }
    void SetColourFlags(WORD flags) const { Page().wColorMode = flags; }

    HANDLE printer_ = nullptr;
    DWORD jobId_ = 0;
    HANDLE job_ = nullptr;
};

} // namespace ddi::test
