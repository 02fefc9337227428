#pragma once
// The image accumulator: a photograph sent as a run of 24-bit bands is joined into one
// picture, kept in a temporary file while the bands arrive, given one per-channel tone
// correction from the histograms of the whole picture, and drawn band by band at the first
// drawing call that is not another band of it.
#include <array>
#include <memory>
#include <vector>

#include "ddi/draw/classify.h"
#include "inc/temp_file.h"

namespace ddi::draw {

// The histograms of a picture and the tone tables made from them.
struct ToneAnalysis {
    DWORD count = 0;
    std::array<std::array<DWORD, 256>, 4> histograms{}; // luminance, red, green, blue
    std::array<std::array<BYTE, 256>, 3> tables{};      // red, green, blue
    bool used = false;

    ToneAnalysis() { Reset(); }
    void Reset();
    // Adds the pixels of bottom-up 24-bit rows.
    void Add(const BYTE* bits, LONG width, LONG height);
    // Makes the tables; false (tables left as they are) for a picture of fewer than 64 pixels
    // or a luminance deviation above 70.
    bool Analyse();
};

bool ImageAccumulatorAllowed(const DeviceContext* dc);

class ImageAccumulator {
public:
    explicit ImageAccumulator(DeviceContext* dc);
    ~ImageAccumulator();
    ImageAccumulator(const ImageAccumulator&) = delete;
    ImageAccumulator& operator=(const ImageAccumulator&) = delete;

    // True when the band was taken; false when the caller must draw it now.
    bool AddBand(const ImageCall& image);
    // Draws the pending bands; 0, or the failure status of a band that could not be drawn,
    // which also becomes the device context's error status.
    int32_t Flush();
    // End of the job: flushes, reports the counts into the device context, deletes the file.
    void Finish();

    DWORD Flushed() const { return flushed_; }
    DWORD Corrected() const { return corrected_; }
    size_t Pending() const { return bands_.size(); }

private:
    struct Band {
        SHORT destX, destY;
        WORD srcX, srcY;
        WORD width, height;
        BITMAPINFOHEADER header;
        DWORD bytes;
    };
    bool Eligible(const ImageCall& image) const;
    bool SameKind(const ImageCall& image) const;
    bool Touches(const ImageCall& image) const;
    bool Store(const ImageCall& image, DWORD bytes);
    int32_t DrawBands(bool corrected);

    DeviceContext* dc_;
    DWORD flushed_ = 0;
    DWORD corrected_ = 0;
    ToneAnalysis analysis_;
    std::vector<Band> bands_;
    std::unique_ptr<TempFile> file_;
    SHORT areaX_ = 0, areaY_ = 0;
    WORD areaW_ = 0, areaH_ = 0;
    BITMAPINFOHEADER picture_{};
    DRAWMODE drawMode_{};
    DWORD rop3_ = 0;
    DDIBrush* brush_ = nullptr;
};

} // namespace ddi::draw
