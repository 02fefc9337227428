#pragma once
// Ink compensation of print mode 20: scales a colour ink whose plane reports a measured
// calibration value other than the table's nominal one. The engine reports none (-1), so
// in this system it leaves every ink value unchanged.
#include <cstdint>

#include "halftone/il_world.h"

class ILInkCompensation {
public:
    // Loads the table for the media and quality of a print mode 20 configuration; off for
    // every other print mode. -1400 for media 1, -1415 for a missing or short table.
    int32_t Start(const ILConfiguration& configuration, uint32_t planeSet);
    // The measured value of a plane's ink.
    void SetCalibration(uint32_t ink, int32_t calibration);
    bool Active() const;
    // The node's ink word with the compensated colour inks.
    uint32_t Apply(uint32_t inkWord) const;

private:
    bool on_ = false;
    uint32_t nominalColour_ = 0;
    int32_t measured_[3] = {kNoCalibration, kNoCalibration, kNoCalibration}; // C, M, Y
};
