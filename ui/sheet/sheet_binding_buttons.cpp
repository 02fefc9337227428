// The sheet's launchers, information buttons and per-page printer pictures.
#include "ui/driverui/util/ui_util.h"
#include "ui/sheet/settings_sheet.h"

namespace {

constexpr short kInfoCaption = 1792;
constexpr short kInfoImage = 2800;
constexpr short kInfoImageTurned = 2801;
// The image of the one printer picture made for each page.
constexpr short kPrinterImage = 2768;
constexpr DWORD kFeatureCustomPaper = 0x8000000;

// Which printers an information button is bound on. A button of two bindings takes the first
// key and message on class (0,0), the second on class (1,0) only, and is bound on no other.
enum class InfoWhen { Always, EitherClass, ClassZero, ClassOneOnly, ClassZeroTwo };

// A row holds the values for both kinds of printer side by side; where they do not differ, the
// same number is written twice.
struct InfoRow {
    short key;
    short keyOfClassOne;
    short item;
    short message;
    short messageOfClassOne;
    bool turned; // shows the other picture of the pair
    // A key rather than a pointer, because the table is constant and shared by all sheets;
    // BindInfoButtons turns it into this sheet's control.
    short partner;
    InfoWhen when = InfoWhen::Always;
    // 0 means that the partner's key is the same on both classes.
    short partnerOfClassOne = 0; // when the explained control has another key there
};

// The second row, for instance, gives the button key 12115 on class (0,0) and 12101 on class
// (1,0), with message 1794 on both. The row of 12107 keeps its key but shows message 1829 on class
// (0,0) and 1800 on class (1,0).
constexpr InfoRow kInfoRows[] = {
    {12100, 12100, 4600, 1793, 1793, false, 9207},
    {12115, 12101, 4601, 1794, 1794, false, 9440, InfoWhen::EitherClass},
    {12103, 12103, 4603, 1796, 1796, true, 9221},
    {12118, 12104, 4604, 1797, 1797, false, 9524, InfoWhen::EitherClass},
    {12119, 12105, 4605, 1798, 1798, false, 9223, InfoWhen::EitherClass},
    {12106, 12106, 4606, 1799, 1799, false, 9235},
    {12107, 12107, 4607, 1829, 1800, false, 9319, InfoWhen::EitherClass},
    {12108, 12108, 4608, 1826, 1801, false, 9300, InfoWhen::EitherClass},
    {12109, 12109, 4609, 1827, 1802, false, 9301, InfoWhen::EitherClass},
    {12110, 12110, 4610, 1828, 1803, false, 9302, InfoWhen::EitherClass},
    {12112, 12112, 4612, 1805, 1805, false, 9147},
    {12113, 12113, 4613, 1806, 1806, false, 9148},
    {12114, 12114, 4616, 1808, 1808, false, 9237, InfoWhen::Always, 9212},
    {12116, 12116, 4617, 1810, 1810, true, 9083},
    {12117, 12117, 4618, 1811, 1811, false, 9084},
    {12120, 12120, 4619, 1814, 1814, false, 9320},
    {12128, 12128, 4633, 1824, 1824, false, 9272},
    {12129, 12129, 4634, 1825, 1825, false, 9208},
    {12111, 12111, 4611, 1804, 1804, false, 9144},
    {12122, 12122, 4621, 1816, 1816, false, 9305},
    {12123, 12123, 4622, 1817, 1817, false, 9306},
    {12124, 12124, 4623, 1818, 1818, true, 9468, InfoWhen::ClassOneOnly},
    {12125, 12125, 4624, 1819, 1819, true, 9469, InfoWhen::ClassOneOnly},
    {12127, 12127, 3751, 1821, 1821, false, 9161, InfoWhen::ClassOneOnly},
    {12102, 12102, 4602, 1795, 1795, false, 9204, InfoWhen::ClassOneOnly},
    {9243, 9243, 4632, 1819, 1819, true, 9268, InfoWhen::ClassZero},
    {12130, 12130, 4635, 1830, 1830, false, 9205, InfoWhen::ClassZero},
    {12131, 12131, 4636, 1831, 1831, false, 9523, InfoWhen::ClassZeroTwo},
    {12132, 12132, 4637, 1832, 1832, false, 9053, InfoWhen::ClassZeroTwo},
};

} // namespace

// Searches the children in order and returns the first match, or null when no child has the key.
// Order matters for key 9272, which is given to both a check and a text button.
CControl* CSettingsSheet::ControlOfKey(short key)
{
    for (short i = 0; i < childCount_; ++i)
        if (children_[i]->GetKeyId() == key)
            return children_[i];
    return nullptr;
}

// Binds the launchers first and the information buttons last, since some of those explain
// launchers bound here, such as 9083, 9148 and 9204.
void CSettingsSheet::BindButtons()
{
    SheetControls& c = controls_;
    c.watermarkButton9213.Init(this, -1, 9213, 3428, 0, 641, kShown, kShown);
    c.watermarkButton9213.SetPartners(&optionLists_, &c.portrait9209, &c.watermark9221, &c.watermarkFirst9235);
    c.colourDialog9083.Init(this, -1, 9083, 3614, 0, 607, kShown, kShown, &c.colorOption9080);
    c.tiles9487.Init(this, -1, 9487, 3437, 0, 577, kShown, kShown);
    c.tiles9487.SetPartners(&optionLists_, &c.portrait9209, &c.posterChoice9218);
    // The layout group was initialised at the start of BindControls, before this button existed
    // for it, so the link is made here.
    c.layoutGroup9420.SetTileButton(&c.tiles9487);
    // "Printer status..." opens nothing on any printer: it stays hidden, and its information button with it.
    c.button9148.Init(this, -1, 9148, 4508, 0, 0, kHidden, kHidden);
    const bool services = !IsClass(0, 2);
    c.services9149.Init(this, -1, 9149, 3721, 0, 620, services ? kShown : kHidden, services ? kShown : kHidden);
    c.version9150.Init(this, -1, 9150, 3720, 0, 622, kShown, kShown);
    if (IsClass(0, 0))
        c.machineOptions9151.Init(this, -1, 9151, 3719, 0, 621, kShown, kShown);
    // Without the feature bit the button is not initialised at all, rather than hidden.
    if (HasUIFeature(this, kFeatureCustomPaper)) {
        c.customPaper11121.Init(this, -1, 11121, 3341, 0, 677, kShown, kShown);
        c.customPaper11121.SetPaperChoice(&c.paper9052);
    }
    // Three outcomes: on class (0,1) the button is bound but hidden and gets no coordinator, on
    // class (0,2) it is not bound, and elsewhere it is shown and works with the coordinator. Class
    // (0,1) is tested first, so it wins if a sheet answers to both.
    if (IsClass(0, 1)) {
        c.options9204.Init(this, -1, 9204, 3334, 0, 515, kHidden, kHidden);
        c.options9204.SetPartners(nullptr, &c.layoutChoice9403, &c.watermark9221);
    } else if (!IsClass(0, 2)) {
        c.options9204.Init(this, -1, 9204, 3334, 0, 515, kShown, kShown);
        c.options9204.SetPartners(&layoutCoordinator_, &c.layoutChoice9403, &c.watermark9221);
    }
    BindInfoButtons();
}

void CSettingsSheet::BindInfoButtons()
{
    const bool classZero = IsClass(0, 0);
    // A sheet that answers to both classes counts as class (0,0), so each button takes its values
    // from a single column of the table.
    const bool classOneOnly = !classZero && IsClass(1, 0);
    // Decides whether a row applies to this printer. Always leaves the switch and reaches the
    // final return, so a new InfoWhen value without a case of its own would bind its rows
    // everywhere.
    const auto bound = [&](InfoWhen when) {
        switch (when) {
        case InfoWhen::EitherClass:
            return classZero || classOneOnly;
        case InfoWhen::ClassZero:
            return classZero;
        case InfoWhen::ClassOneOnly:
            return classOneOnly;
        case InfoWhen::ClassZeroTwo:
            return IsClass(0, 2);
        case InfoWhen::Always:
            break;
        }
        return true;
    };
    // Slots are filled without gaps, so a button's index depends on the class and must not be used
    // to identify it. On a class (0,0) sheet that is not (0,2), 23 rows apply and the two buttons
    // after the loop bring the total to 25, which the info array has to hold.
    size_t next = 0;
    for (const InfoRow& row : kInfoRows) {
        if (!bound(row.when))
            continue;
        // Reading right to left reverses each row's choice: a row marked false gets image 2801 and
        // a row marked true gets 2800.
        const bool turned = row.turned != (rightToLeft_ != 0);
        // The row of 12114, for example, explains 9237 on class (0,0) but 9212 on class (1,0),
        // matching the key that BindChecks gives the check. A partner that is not bound, such as
        // 9144 outside class (1,0), comes back from ControlOfKey as null.
        const short partner = classOneOnly && row.partnerOfClassOne != 0 ? row.partnerOfClassOne : row.partner;
        controls_.info[next++].Init(this, -1, classOneOnly ? row.keyOfClassOne : row.key, row.item, 0,
                                    classOneOnly ? row.messageOfClassOne : row.message, kInfoCaption, kShown, kShown,
                                    turned ? kInfoImageTurned : kInfoImage, ControlOfKey(partner));
    }
    // The layout list's button keeps its picture, except right to left beside class (0,1).
    const short layoutImage = rightToLeft_ && !IsClass(0, 1) ? kInfoImage : kInfoImageTurned;
    controls_.info[next++].Init(this, -1, 12121, 4620, 0, 1815, kInfoCaption, kShown, kShown, layoutImage,
                                &controls_.layoutChoice9403);
    // The table binds key 12102 on class (1,0) only. Class (0,0) gets it here instead, hidden and
    // without a partner.
    if (classZero)
        controls_.info[next++].Init(this, -1, 12102, 4602, 0, 1795, kInfoCaption, kHidden, kHidden,
                                    rightToLeft_ ? kInfoImageTurned : kInfoImage, nullptr);
}

// Allocates without exceptions, so running out of memory ends in a return of 0. BindControls then
// skips the setting pictures and reports failure.
int CSettingsSheet::BindPrinterPictures()
{
    printerPictures_.reset(new (std::nothrow) CPrinterPicture[static_cast<size_t>(pageCount_)]);
    if (!printerPictures_)
        return 0;
    for (short page = 0; page < pageCount_; ++page)
        printerPictures_[page].Init(this, page, 9124, 3338, 0, 0, kShown, kShown, kPrinterImage);
    return 1;
}

// The pictures' draw flags, clicks and cursors, for 9801..9807.
struct PictureRow {
    WORD drawFlag;
    PictureClick click;
    PictureCursor cursor;
};
// Rows are in key order, so the row index is the key minus 9801. The draw flags are separate bits
// but do not rise with the keys: 9802 has 0x40 and 9803 has 0x04.
constexpr PictureRow kPictureRows[kPictureKinds] = {
    {0x01, PictureClick::Orientation, PictureCursor::AtInit},
    {0x40, PictureClick::Unit, PictureCursor::AtInit},
    {0x04, PictureClick::None, PictureCursor::None},
    {0x08, PictureClick::Orientation, PictureCursor::AtInit},
    {0x80, PictureClick::Unit, PictureCursor::AtInit},
    {0x100, PictureClick::Orientation, PictureCursor::OnEachMove},
    {0x200, PictureClick::Unit, PictureCursor::OnEachMove},
};

// Allocates every array and checks them all before initialising a single picture, so a failure
// never leaves some pictures bound and others not. Arrays that did succeed stay allocated until
// DeleteControls or the next allocation.
int CSettingsSheet::BindSettingPictures()
{
    photographs_.reset(new (std::nothrow) CPicture9806[static_cast<size_t>(pageCount_)]);
    // The photograph has a class and an array of its own, so its slot in pictures_ is left empty.
    for (int kind = 0; kind < kPictureKinds; ++kind)
        if (kind != kPhotographPicture)
            pictures_[kind].reset(new (std::nothrow) CSettingPicture[static_cast<size_t>(pageCount_)]);
    for (int kind = 0; kind < kPictureKinds; ++kind)
        if ((kind == kPhotographPicture && !photographs_) || (kind != kPhotographPicture && !pictures_[kind]))
            return 0;
    for (int kind = 0; kind < kPictureKinds; ++kind) {
        for (short page = 0; page < pageCount_; ++page) {
            // The base reference lets both kinds share the calls below. The arrays are still
            // indexed through their own types, because stepping through CPicture9806 objects with
            // a base pointer would be undefined.
            CSettingPicture& picture = kind == kPhotographPicture ? photographs_[page] : pictures_[kind][page];
            // Key and item follow from the kind: kind 4 gives key 9805 and item 4075.
            picture.Init(this, page, static_cast<short>(9801 + kind), static_cast<short>(4071 + kind), 0, 0, kShown,
                         kShown, 0);
            picture.Configure(kPictureRows[kind].drawFlag, kPictureRows[kind].click, kPictureRows[kind].cursor);
        }
        // The photograph's entry is null here, and the strip receives that array as a separate
        // argument.
        pictureArrays_[kind] = kind == kPhotographPicture ? nullptr : pictures_[kind].get();
    }
    // Class (0,2) is tested before (1,0), and 0 is passed on all other printers.
    const WORD specialPage = IsClass(0, 2) ? 3607 : IsClass(1, 0) ? 4300 : 0;
    pictureStrip_.Init(this, pictureArrays_, photographs_.get(), specialPage);
    return 1;
}

// Frees the per-page arrays alone, as the other controls are members of the sheet. The picture
// strip was given these addresses, so it must not be used again until the pictures have been
// rebuilt.
void CSettingsSheet::DeleteControls()
{
    printerPictures_.reset();
    photographs_.reset();
    for (auto& pictures : pictures_)
        pictures.reset();
}
