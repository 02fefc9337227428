#pragma once
// The print-time options dialog's groups of controls: filled from the job at start, kept in step
// with each other after every change, and drawn.
#include "ddi/dialogs/print_time_state.h"

namespace print_time {

void FillMediaList(HWND dialog, State& state);
void EnableQualitiesAtStart(HWND dialog, State& state);
void ChangeMedia(HWND dialog, State& state);
// The listed media chosen in the box becomes the page's.
void TakeChosenMedia(HWND dialog, State& state);
void CheckQuality(HWND dialog, WORD quality);
void SetUpPen(HWND dialog, State& state);
// The pen text and pictures for the black pen on or off.
void SetPenText(HWND dialog, bool blackPen);
void SetUpTwoSided(HWND dialog, State& state);
// The pictures, the media list, the two-sided controls and the information buttons after a change.
void Refresh(HWND dialog, State& state);
void ShowInformation(HWND dialog, int button);
bool IsInformationButton(int control);
// The bitmap of an information button; `swapped` when the layout reads right to left.
Bitmap InformationBitmap(int button, bool swapped);
void DrawItem(HWND dialog, const State& state, const DRAWITEMSTRUCT& item);

} // namespace print_time
