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
#include "ui/sheet/choices/paper_choice.h"
#include "ui/sheet/choices/paper_type_choice.h"
#include "ui/sheet/choices/watermark_choice.h"
#include "ui/sheet/layout/moving_radio_group.h"

struct SheetControls {
    CMovingRadioGroup layoutGroup9420;
    CHelpLinkChoice layoutChoice9403;
    CPushButton watermarkButton9213;
    CWatermarkChoice watermark9221;
    CPaperChoice duplexChoice9215;
    CPaperChoice pageOrderChoice9216;
    CPaperChoice nupOrderChoice9217;
    CResetChoice posterChoice9218;
    CPaperSizeChoice paper9052;
    CPaperSizeCombo paper9542;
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
    CRadioGroup quality9203;
    CRadioGroup orientation9211;
    CRadioGroup colorOption9080;
    CRadioGroup pen9550;
    CRadioGroup dryTime9160;
    CRadioGroup option9165;

    CStaticControl copiesLabel9113;
    CStaticControl scaleLabel9230;
    CStaticControl pagesLabel9229;

    CCheckButton check9208;
    CCheckButton check9272;
    CCheckButton collate9440;
    CCheckButton check9450;
    CCheckButton pageOrder9554;
    CCheckButton watermarkFirst9235;
    CCheckButton greyscale9084;
    CCheckButton twoSided9266;
    CCheckButton binding9268;
    CCheckButton fit9233;
    CCheckButton check9237;
    CCheckButton bookletFit9556;
    CCheckButton check9267;
    CCheckButton check9319;
    CCheckButton check9320;
    CCheckButton printerMessages9146;
    CCheckButton statusMonitor9147;
    CCheckButton warning9553;

    CCheckBox quality9205;
    CCheckBox quality9206;
    CCheckBox quality9207;
    CCheckBox portrait9209;
    CCheckBox landscape9210;
    CCheckBox option9081;
    CCheckBox option9082;
    CCheckBox blackPen9551;
    CCheckBox colorPen9552;
    CCheckBox dryTimeOff9163;
    CCheckBox dryTimeOn9164;
    CCheckBox option9168;
    CCheckBox option9169;

    CSliderControl level9300;
    CSliderControl level9301;
    CSliderControl level9302;

    CRangeNumEdit dryTime9161;
    CRangeNumEdit copies9111;
    CRangeNumEdit pagesPerSheet9220;
    CRangeNumEdit scale9223;
    CRangeScroll dryTime9162;
    CRangeScroll copies9112;
    CRangeScroll pagesPerSheet9219;
    CRangeScroll scale9222;

    CControlLink dryTimeLink;
    CControlLink copiesLink;
    CControlLink pagesLink;
    CControlLink scaleLink;
};
