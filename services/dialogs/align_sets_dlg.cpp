/*
 * Lets the user pick one of five radio buttons in each of five sets and writes each pick, as a
 * signed step from the middle button, straight into the caller's AlignValues. Continue ends the
 * dialog only when all sets have a pick, and first fills in the two means. Cancel works at any
 * time and leaves the values already written as they are.
 */
#include "services/dialogs/service_dialogs.h"

namespace qx::services {
namespace {

// The five radio sets: first button id, and the factor of the value (button - centre).
struct SetButtons {
    int first;
    LONG factor;
    LONG AlignValues::*value;
};

constexpr SetButtons kSets[] = {
    {1410, 1, &AlignValues::setA}, {1415, 4, &AlignValues::setB}, {1420, 1, &AlignValues::setC},
    {1425, 4, &AlignValues::setD}, {1432, 4, &AlignValues::setE},
};
constexpr int kButtonsPerSet = 5;

} // namespace

CAlignSetsDlg::CAlignSetsDlg() : CToolboxDlg({0, {853, 854, 855, 856}, {}}) {}

INT_PTR CAlignSetsDlg::OnInitDialog(HWND window, HWND focus, LPARAM param)
{
    const INT_PTR result = CToolboxDlg::OnInitDialog(window, focus, param);
    const auto* given = reinterpret_cast<const ToolboxParam*>(param);
    // The data arrives as const but is written through here, so the caller must pass a modifiable
    // AlignValues that outlives the dialog.
    values_ = given ? static_cast<AlignValues*>(const_cast<void*>(given->data)) : nullptr;
    // The object is kept between runs, so picks from an earlier run must not count.
    for (bool& chosen : chosen_)
        chosen = false;
    return result;
}

bool CAlignSetsDlg::AllChosen() const
{
    for (const bool chosen : chosen_)
        if (!chosen)
            return false;
    return true;
}

void CAlignSetsDlg::Choose(HWND window, int id, int first, int set, LONG value)
{
    for (int button = first; button < first + kButtonsPerSet; ++button)
        CheckDlgButton(window, button, button == id ? BST_CHECKED : BST_UNCHECKED);
    if (values_)
        values_->*kSets[set].value = value;
    chosen_[set] = true;
}

INT_PTR CAlignSetsDlg::OnCommand(HWND window, int id, HWND, UINT)
{
    for (int set = 0; set < 5; ++set) {
        const SetButtons& buttons = kSets[set];
        if (id >= buttons.first && id < buttons.first + kButtonsPerSet) {
            // In the set from 1415 with factor 4, button 1416 gives (1416 - 1415 - 2) * 4 = -4,
            // and the middle button 1417 gives 0.
            Choose(window, id, buttons.first, set, (id - buttons.first - 2) * buttons.factor);
            return TRUE;
        }
    }
    if (id == kContinueCommand && AllChosen()) {
        if (values_) {
            // Integer division rounds toward zero: picks of -2 and 1 give -1 / 2 = 0.
            values_->meanAC = (values_->setA + values_->setC) / 2;
            values_->meanBD = (values_->setB + values_->setD) / 2;
        }
        EndDialog(window, kContinueCommand);
    } else if (id == kCancelCommand) {
        EndDialog(window, kCancelCommand);
    }
    return TRUE;
}

INT_PTR CAlignSetsDlg::OnSysCommand(HWND window, WPARAM command, int, int)
{
    if ((command & 0xFFF0) != SC_CLOSE)
        return 0;
    // Such a close counts as a cancel, so the means are not computed.
    if (AllChosen())
        EndDialog(window, kCancelCommand);
    return TRUE;
}

} // namespace qx::services
