// The default object of each dialog slot: picture, font items and ending commands.
#include "services/dialogs/service_dialogs.h"

namespace qx::services {
namespace {

// For slots that need no behaviour beyond the base class: the look alone makes the difference.
std::unique_ptr<CToolboxDlg> Plain(DialogLook look) { return std::make_unique<CToolboxDlg>(std::move(look)); }

} // namespace

// Makes a new object on each call and hands over its ownership; DialogObject does the caching and
// calls this only while a slot is empty.
std::unique_ptr<CToolboxDlg> MakeDialogObject(DialogSlot slot)
{
    switch (slot) {
    // An ending command closes the dialog with its own id as the result, so this one answers 1409
    // or the cancel id.
    case DialogSlot::AlignIntro: return Plain({67, {850, 851, 852}, {kAlignCommand, kCancelCommand}});
    case DialogSlot::AlignSets: return std::make_unique<CAlignSetsDlg>();
    case DialogSlot::AlignResult: return Plain({73, {857, 858}, {kOkCommand}});
    case DialogSlot::CleanFirst: return Plain({69, {860, 861}, {kLevel1Clean, kCancelCommand}});
    case DialogSlot::CleanSecond: return Plain({70, {862, 863, 864}, {kLevel2Clean, kCancelCommand}});
    case DialogSlot::CleanThird: return Plain({70, {865, 866, 867, 868}, {kLevel3Clean, kCancelCommand}});
    case DialogSlot::CleanLast: return Plain({70, {869, 870}, {kCancelCommand}});
    case DialogSlot::InfoCallerText:
    // Picture 0 means that no picture is loaded or drawn.
    case DialogSlot::InfoHardwareText: return std::make_unique<CToolboxInfoDlg>(0);
    case DialogSlot::TestPage: return std::make_unique<CTestPageDlg>(1542, 1537, 1541);
    case DialogSlot::CalibrateIntro:
        return Plain({74, {884, 885, 886}, {kCalibrateCommand, kUseDefaultsCommand, kCancelCommand}});
    case DialogSlot::ColorPair: return std::make_unique<CColorPairDlg>();
    case DialogSlot::PrinterServices: return std::make_unique<CPrinterServicesDlg>();
    // Count only gives the number of slots, so it gets no object and the result is null.
    case DialogSlot::Count: break;
    }
    return nullptr;
}

} // namespace qx::services
