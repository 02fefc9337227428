/*
 * Maps a range of positions onto a pixel track and lets the user pick one by mouse or arrow key. A
 * button press on the track starts a drag, moves redraw the thumb only, and the release commits
 * the nearest position and tells the owner. Drawing and input share the track rectangle, which
 * must be computed from the client area before pixels and positions are converted. The derived
 * slider also has a partner re-read the sliders after each release.
 */
#pragma once
// An owner-drawn slider with tick marks and a thumb bitmap, driven by mouse and arrow keys.
#include "ui/kit/bitmap_controls.h"

class CRadioGroupList;
class CColorPartner;

class CSliderControl : public CBitmapControl {
public:
    ~CSliderControl() override;

    void ReadWindowState() override;
    LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDrawItem(DRAWITEMSTRUCT* item) override;
    void SetValue(int value) override;
    int GetValue() override;
    void SetDefault(int value) override;
    int GetDefault() override;
    void ResetToDefault() override;

    virtual void OnDrag(LPARAM point);
    virtual void OnLButtonDown(LPARAM point);
    virtual void OnLButtonUp(LPARAM point);
    virtual void OnPartnerChanged(int value);
    virtual short GetMin();
    virtual short GetMax();
    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, short minimum, short maximum, short thumbId, short orientation,
                      CRadioGroupList* linkedGroup);
    using CBitmapControl::Init;

    // Geometry, in client pixels.
    int PositionToPixel(int position) const;
    int PixelToPosition(int pixel) const;
    const RECT& Track() const { return track_; }
    void ComputeTrack(const RECT& client);

protected:
    void InitSlider(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
                    int enabled, short minimum, short maximum, short thumbId, short orientation);
    // Commits a release at the cursor; the owner is told in every case.
    void Release(LPARAM point);
    void DrawTrack(HDC dc, const RECT& client);
    void DrawThumbAt(int pixel);
    // Only 1 means horizontal; every other value gives a vertical slider.
    bool Horizontal() const { return orientation_ == 1; }
    int Coordinate(LPARAM point) const;

    short defaultPosition_ = 0;
    // The committed position; it does not follow the thumb during a drag.
    short position_ = 0;
    short minimum_ = 0;
    short maximum_ = 0;
    short spare_ = 0;
    // Number of positions with both ends included, kept at 1 or more by InitSlider.
    short count_ = 1;
    short zero_ = 0;
    // Client pixels, empty until the first ComputeTrack; hit tests and both conversions read it.
    RECT track_{};
    RECT thumb_{};
    int dragging_ = 0;
    // Owned and deleted by the destructor; null when the bitmap did not load, and then only the
    // track is drawn.
    HBITMAP thumbBitmap_ = nullptr;
    HBITMAP workBitmap_ = nullptr;
    HINSTANCE instance_ = nullptr;
    short orientation_ = 1;
    bool focused_ = false;
};

class CSliderControlEx : public CSliderControl {
public:
    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, short minimum, short maximum, short thumbId, short orientation,
                      CColorPartner* partner, CRadioGroupList* listGroup);
    void OnLButtonUp(LPARAM point) override;
    void OnPartnerChanged(int value) override;
    using CSliderControl::Init;

private:
    // Not owned and may be null; it is called on each release, so it must stay alive while the
    // slider takes input.
    CColorPartner* partner_ = nullptr;
};
