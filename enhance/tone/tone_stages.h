#pragma once
// Tone stages: the corrector that stretches contrast around each channel's mean, the
// identity variant, and a diagnostic variant that marks what it touches.
#include "enhance/stages.h"

#include <array>

namespace qx::enhance {

class ToneCorrector final : public ToneStage {
public:
    ToneCorrector();
    int32_t Analyze(const ImageView& image) override;
    int32_t Apply(const ImageView& image) override;

    bool active() const { return active_; }
    const std::array<BYTE, 256>& red() const { return red_; }
    const std::array<BYTE, 256>& green() const { return green_; }
    const std::array<BYTE, 256>& blue() const { return blue_; }

private:
    std::array<BYTE, 256> red_;
    std::array<BYTE, 256> green_;
    std::array<BYTE, 256> blue_;
    bool active_ = false;
};

class IdentityTone final : public ToneStage {
public:
    int32_t Analyze(const ImageView&) override { return 0; }
    int32_t Apply(const ImageView&) override { return 0; }
};

// Apply sets the green byte of every pixel to 255.
class ToneDiagnostic final : public ToneStage {
public:
    int32_t Analyze(const ImageView&) override { return 0; }
    int32_t Apply(const ImageView& image) override;
};

} // namespace qx::enhance
