#pragma once
// The seven setting pictures of every page (items 4071-4077), drawn by the preview library
// through the sheet; some toggle the orientation or the unit on a click, and 9806 can show
// the sample photograph instead.
#include "inc/preview_targets.h"
#include "ui/kit/bitmap_controls.h"
#include "ui/kit/radio_group.h"

class CPictureStrip;

enum class PictureClick { None, Orientation, Unit };
// When a picture takes its pointing-hand cursor from the resource library.
enum class PictureCursor { None, AtInit, OnEachMove };

class CSettingPicture : public CBitmapControl, public CGroupClient {
public:
    ~CSettingPicture() override;
    void Configure(WORD drawFlag, PictureClick click, PictureCursor cursor);
    void OnMouseMove() override;
    HANDLE GetCursor() const { return cursor_; }
    void SetRadioGroup(CRadioGroup* group) override { orientation_ = group; }
    void SetStrip(CPictureStrip* strip) { strip_ = strip; }
    void OnDrawItem(DRAWITEMSTRUCT* item) override;
    virtual void Redraw();
    void OnClick(int activate) override;
    WORD GetDrawFlag() const { return drawFlag_; }

protected:
    void DrawThroughSheet(const DRAWITEMSTRUCT* item);
    CPictureStrip* Strip() const { return strip_; }

private:
    WORD drawFlag_ = 0;
    PictureClick click_ = PictureClick::None;
    CRadioGroup* orientation_ = nullptr;
    CPictureStrip* strip_ = nullptr;
    PictureCursor cursorLoad_ = PictureCursor::None;
    HANDLE cursor_ = nullptr;
};

// 9806: the layout picture, or (on the special page) the sample photograph.
class CPicture9806 : public CSettingPicture {
public:
    void SetImageId(short imageId) { photograph_ = imageId; }
    short GetPhotograph() const { return photograph_; }
    void OnDrawItem(DRAWITEMSTRUCT* item) override;
    void Redraw() override;
    // Paints the photograph from this library's bitmap, its colours through the strip's
    // sepia mode and sliders: stretched over the item, or at its own size in the middle.
    void PaintPhotograph(HDC dc, int stretch);

private:
    short photograph_ = 0;
};
