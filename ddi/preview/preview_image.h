#pragma once
// One picture of the print preview: a page slot's reduced 24-bit picture of its page, or the
// zoom picture of part of a page. The playback hands it the band bitmaps of the page's two
// render planes (colour, then black); each picture pixel is the average of the source pixels
// it covers, the two planes combined by AND. A finished picture whose sheet is not on display
// waits in a private temporary BMP file.
#include <memory>
#include <mutex>

#include "ddi/preview/preview_pixel.h"
#include "inc/temp_file.h"
#include "platform/win/dib.h"
#include "platform/win/types.h"
#include "render/rpl_format.h"

class BITMAP_OBJ;
class Page;
struct DeviceContext;

namespace qx::preview {

class PreviewImage;

// Told after every band, on the building thread, before the next band is taken. Its lock
// guards every picture's state, pixels, keep mark and file; it is never held while telling.
class PreviewImageOwner {
public:
    virtual void BandDone(WORD band, PreviewImage* image) = 0;
    // The playback stops at the next band once this is true.
    virtual bool StopRequested() const = 0;
    virtual std::recursive_mutex& PictureLock() = 0;
    // The slot the picture fills; 0 for none.
    virtual WORD IndexOfRecord(const PreviewImage* image) const = 0;

protected:
    ~PreviewImageOwner() = default;
};

enum class ImageState : DWORD { Empty = 0, Blank = 1, Building = 2, InMemory = 3, OnDisk = 4 };

// Where the page and its printable area lie, in device pixels, and the picture's size.
struct PreviewGeometry {
    DWORD printableLeft = 0, printableTop = 0;
    DWORD paperWidth = 0, paperHeight = 0;
    WORD pageWidth = 0, pageHeight = 0;
    WORD resolutionX = 0, resolutionY = 0;
    DWORD largestWidth = 0, largestHeight = 0;
    WORD imageWidth = 0, imageHeight = 0;
};

// The page's colour settings: the job's colour-adjustment word, the page's colour-mode word
// and its 256-entry palette (red, green, blue and a byte not read).
struct PreviewColour {
    DWORD adjustWord = 0;
    WORD colourMode = 0;
    const BYTE* palette = nullptr;
};

// One render plane's source as the playback announces it.
struct PlaneSource {
    bool present = false;
    WORD format = 0; // bits per pixel × planes: 1, 3, 8 or 24
    WORD width = 0;
    WORD height = 0;
};

struct PreviewScaler;

// Deletes its file with itself.
class PreviewTempFile : public TempFile {
public:
    PreviewTempFile();
    ~PreviewTempFile() override;
};

class PreviewImage {
public:
    PreviewImage();
    ~PreviewImage();
    PreviewImage(const PreviewImage&) = delete;
    PreviewImage& operator=(const PreviewImage&) = delete;

    void Init(PreviewImageOwner* owner, Page* page, WORD pageNumber);
    // A zoom record of the slot's page: its owner, page, page number and disk use.
    void CopyFrom(const PreviewImage& slot);
    void SetMayUseDisk(DWORD mayUseDisk) { mayUseDisk_ = mayUseDisk; }
    void MarkKeep();
    void ClearKeep();
    void MarkBlank();
    ImageState State() const;
    DWORD Keep() const;
    const BITMAPINFOHEADER* Header() const { return header_.get(); }
    const BYTE* Bits() const { return bits_; }
    WORD BandCount() const;
    Page* GetPage() const { return page_; }
    WORD PageNumber() const { return pageNumber_; }
    PreviewTempFile* TempFileOf() const { return tempFile_.get(); }
    bool StopRequested() const { return owner_ != nullptr && owner_->StopRequested(); }
    // The page's skip value: 1 keeps it from printing. A slot without page has none.
    void SetPageSkip(DWORD value);

    // Plays the page into a picture at the scale at which the job's largest paper fills `box`
    // (left, top, right, bottom), or only the zoom window (1/100 inch) of it when one is given.
    // 1 done (a slot without page is blank), 0 when the page cannot be read back or played.
    int32_t Build(DeviceContext* dc, const WORD* zoomRect, const WORD box[4]);

    void SetGeometry(const PreviewGeometry& geometry) { geometry_ = geometry; }
    const PreviewGeometry& Geometry() const { return geometry_; }
    void SetColour(const PreviewColour& colour) { colour_ = colour; }

    // Called by the playback: Create, a band at a time, then Save.
    int32_t Create(WORD bandCount, const PlaneSource& colour, const PlaneSource& black);
    int32_t AddBand(BITMAP_OBJ* colourBitmap, const KVRECT* colourRect, BITMAP_OBJ* blackBitmap,
                    const KVRECT* blackRect);
    int32_t AddBlankBand(const KVRECT* colourRect, const KVRECT* blackRect);

    // A page picture goes to its temporary file and leaves memory unless its sheet is on
    // display; a picture that cannot be written stays in memory. 1, or 0 without a picture.
    int32_t Save();
    int32_t Reload();
    void ReleaseBits();
    // The picture from a file WriteBmp made for this picture's size; anything else is refused
    // whole and leaves no pixels.
    int32_t ReadBmp(CSFile& file);

    // The page's printable area inside the paper rectangle; 0 when it is not visible there.
    int32_t PlaceImage(const RECT& paper, RECT& image) const;
    POINT ToPaperUnits(WORD x, WORD y) const;
    // A point of a view `width` (or `height`) pixels across the page, in 1/100 inch.
    WORD PointToPageX(WORD x, WORD width) const;
    WORD PointToPageY(WORD y, WORD height) const;
    // The page's printable size in 1/100 inch; 0 below 100 dpi.
    DWORD PageWidthHundredths() const;
    DWORD PageHeightHundredths() const;
    // Keeps a zoom window of w × h (1/100 inch) around the centre inside the page.
    void ClampZoomCentre(DWORD centre[2], WORD windowWidth, WORD windowHeight) const;

private:
    struct BandCursor;
    // The owner's picture lock, when there is an owner.
    std::unique_lock<std::recursive_mutex> Guard() const;
    void MeasurePage(DeviceContext* dc);
    bool WriteBmp(CSFile& file) const;
    bool AllocateBits(DWORD bytes);
    void FreeBits();
    bool OpenCursors(BITMAP_OBJ* const bitmaps[2], const KVRECT* const rects[2], BandCursor cursors[2]) const;
    bool MakeRows(BandCursor cursors[2], bool readPixels);
    void FillRow(BandCursor& cursor, int plane, WORD take, PixelConverter& converter);
    void FinishBand();
    DWORD RowBytes() const;

    PreviewImageOwner* owner_ = nullptr;
    Page* page_ = nullptr;
    WORD pageNumber_ = 0;
    PreviewGeometry geometry_;
    PreviewColour colour_;
    std::unique_ptr<BITMAPINFOHEADER> header_;
    HGLOBAL bitsHandle_ = nullptr;
    BYTE* bits_ = nullptr;
    DWORD mayUseDisk_ = 0;
    DWORD keep_ = 0;
    ImageState state_ = ImageState::Empty;
    std::unique_ptr<PreviewTempFile> tempFile_;
    std::unique_ptr<PreviewScaler> scaler_;
};

} // namespace qx::preview
