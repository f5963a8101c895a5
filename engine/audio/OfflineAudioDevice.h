// A device without hardware: each game frame it renders that frame's share of samples (800 at
// 60 frames a second) and keeps them, so a test can look at what a play sounded like.
#pragma once

#include "engine/audio/AudioDevice.h"

#include <cstddef>
#include <vector>

class OfflineAudioDevice : public AudioDevice {
public:
    explicit OfflineAudioDevice(Mixer& mixer) : _mixer(mixer) {}

    void FrameEnded(double realSeconds) override;
    std::string Name() const override { return "offline"; }

    // Interleaved stereo, from the first frame on.
    const std::vector<float>& Samples() const { return _samples; }
    size_t Frames() const { return _samples.size() / 2; }
    // Sample frames rendered when game frame `frame` (counted from 1 since the device came)
    // ended: that game frame's sound is [FrameStart(frame), FrameStart(frame + 1)).
    size_t FrameStart(size_t gameFrame) const;

private:
    Mixer& _mixer;
    std::vector<float> _samples;
    std::vector<size_t> _frameStarts;
    double _owed = 0;
};
