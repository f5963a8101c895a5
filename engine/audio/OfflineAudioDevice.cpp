/*
 * Renders into one growing buffer and notes where each game frame's sound begins, so it can be
 * looked up later.
 */
#include "engine/audio/OfflineAudioDevice.h"

#include "engine/audio/Mixer.h"

void OfflineAudioDevice::FrameEnded(double realSeconds) {
    _frameStarts.push_back(Frames());
    _owed += realSeconds * AUDIO_SAMPLE_RATE;
    const size_t frames = static_cast<size_t>(_owed);
    // The fraction carries over: 800.5 owed renders 800 and keeps 0.5.
    _owed -= static_cast<double>(frames);
    const size_t at = _samples.size();
    _samples.resize(at + frames * Mixer::CHANNELS);
    _mixer.Render(_samples.data() + at, frames);
}

size_t OfflineAudioDevice::FrameStart(size_t gameFrame) const {
    if (gameFrame == 0) return 0;
    if (gameFrame - 1 < _frameStarts.size()) return _frameStarts[gameFrame - 1];
    return Frames();
}
