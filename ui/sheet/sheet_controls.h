/*
 * Keeps the sheet's controls by value in a single struct, so they are created and destroyed
 * together and can point at one another for as long as it lives. Once the sheet has bound them,
 * some reach others through such addresses, as a label does its target. A bound struct must
 * therefore stay where it is: a copy would carry addresses of the old members.
 */
#pragma once
// The member controls of the settings sheet, named by their key. A member is bound (given
// its owner, key and dialog item) by the sheet for the printer class it serves; one that is
// not bound keeps no key and never attaches.
#include "ui/kit/bitmap_controls.h"
#include "ui/kit/control_links.h"
#include "ui/kit/numeric_controls.h"
#include "ui/kit/radio_group.h"
#include "ui/kit/slider.h"
#include "ui/kit/static_controls.h"
#include <memory>

#include "ui/sheet/buttons/launchers.h"
#include "ui/sheet/checks/layout_controls.h"
#include "ui/sheet/checks/sheet_checks.h"
#include "ui/sheet/choices/paper_choice.h"
#include "ui/sheet/choices/paper_type_choice.h"
#include "ui/sheet/choices/watermark_choice.h"
#include "ui/sheet/layout/moving_radio_group.h"
#include "ui/sheet/pictures/text_panel.h"

struct SheetControls {
    CMovingRadioGroup layoutGroup9420;
    CHelpLinkChoice layoutChoice9403;
    CTextPanel textPanel9406;
    CWatermarkDialogButton watermarkButton9213;
    CWatermarkChoice watermark9221;
    CPaperChoice duplexChoice9215;
    CPaperChoice pageOrderChoice9216;
    CPaperChoice nupOrderChoice9217;
    // Its list is cut to the sizes that the paper in sheet9490 allows, and refreshing that paper
    // puts it back to place 1.
    CResetChoice posterChoice9218;
    CPaperSizeChoice paper9052;
    // Twin of sheet9543: refreshing either one gives its value to the other.
    CPaperSizeCombo paper9542;
    // Twin of sheet9524, but only while alternate9520 is on.
    CPaperSizeCombo paper9523;
    CPaperSizeChoice paper9506;
    CPaperSizeChoice paper9489;
    CPaperSizeChoice pair9055;
    CPaperSizeChoice pair9056;
    CPaperSizeChoice pair9057;
    CPaperSizeChoice pair9058;
    CPaperSizeChoice paper9449;
    CPaperSizeChoice paper9466;
    CPaperSizeChoice paper9054;
    CPaperTypeChoice media9053;
    CPaperTypeChoice media9060;
    CPaperTypeChoice media9059;
    CPaperTypeChoice media9563;
    CPaperChoice source9051;
    CPaperChoice source9061;
    CPaperSizeCombo sheet9524;
    CPaperSizeCombo sheet9543;
    CPaperSizeCombo2 sheet9490;
    CPaperSizeChoice sheet9507;
    CPaperSizeChoice paper9562;
    CGroupControl group9063;
    CGroupControl group9110;
    CGroupControl group9145;
    CSheetRadioGroup2 quality9203;
    CRadioGroupEx orientation9211;
    CSheetRadioGroup3 colorOption9080;
    CRadioGroup pen9550;
    CRadioGroup dryTime9160;
    CRadioGroup option9165;

    CStaticControl copiesLabel9113;
    CSheetStatic scaleLabel9230;
    CSheetStatic pagesLabel9229;

    CSheetCheck11 check9208;
    CSheetCheck12 check9272;
    CSheetCheck3 collate9440;
    CSheetCheck13 check9450;
    CSheetCheck pageOrder9554;
    CCheckButton watermarkFirst9235;
    CSheetCheck8 greyscale9084;
    // Stays visible and is merely disabled where two-sided printing is not allowed.
    CSheetCheck5 twoSided9266;
    CSheetCheck6 binding9268;
    CSheetCheck4 fit9233;
    // The name is not always the key: on a printer of class (1,0) alone this is bound as 9212.
    CSheetCheck14 check9237;
    CSheetCheck15 bookletFit9556;
    CSheetCheck16 check9267;
    CSheetCheck9 check9319;
    CCheckButton check9320;
    CCheckButton printerMessages9146;
    CCheckButton statusMonitor9147;
    CCheckButton warning9553;

    CCheckBox quality9205;
    CCheckBox quality9206;
    CCheckBox quality9207;
    CValueCheckBox portrait9209;
    CValueCheckBox landscape9210;
    CCheckBox option9081;
    CCheckBox option9082;
    CCheckBox blackPen9551;
    CCheckBox colorPen9552;
    CSheetCheckBox3 dryTimeOff9163;
    CSheetCheckBox4 dryTimeOn9164;
    CCheckBox option9168;
    CCheckBox option9169;

    CSliderControlEx level9300;
    CSliderControlEx level9301;
    CSliderControlEx level9302;

    // Four edits, four scrolls and four CControlLink members follow in the same order: dry time,
    // copies, pages, scale. Keep that order when adding a number, so the three sets can still be
    // matched by eye.
    CRangeNumEdit dryTime9161;
    CRangeNumEdit copies9111;
    CLayoutNumEdit pagesPerSheet9220;
    CLayoutNumEdit scale9223;
    CRangeScroll dryTime9162;
    CRangeScroll copies9112;
    CLayoutScroll pagesPerSheet9219;
    CLayoutScroll scale9222;

    CControlLink dryTimeLink;
    CControlLink copiesLink;
    CControlLink pagesLink;
    CControlLink scaleLink;
    CFocusLink collateFocus;
    CFocusLink bindingFocus;
    CSheetCheck7 alternate9520;
    CDialog3605Button colourDialog9083;
    CDialog4400Button options9204;
    CTileDialogButton tiles9487;
    CSheetPushButton button9148;
    CServicesButton services9149;
    CVersionButton version9150;
    CMachineOptionsButton machineOptions9151;
    CCustomPaperDialogButton customPaper11121;
    // Which buttons are bound depends on the printer class, so a place in the array says nothing
    // about the key; find a button by its GetKeyId.
    CInfoButton info[30];
};
