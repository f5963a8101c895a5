/*
 * Passes cues, voice changes and switches on to the mixer while a device is attached, and drops
 * the calls otherwise. The two mute flags are kept either way, so AttachDevice can bring the mixer
 * up to date. Each frame, FrameEnded sets the game bus rate before the device gets its unscaled
 * time step.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/core/Time.h"

#include <algorithm>

AudioSystem::AudioSystem(const Time& time, std::shared_ptr<const ClipBank> clips)
    : _time(&time), _mixer(std::move(clips)) {}

AudioSystem::~AudioSystem() { _device.reset(); }

void AudioSystem::AttachDevice(const std::function<std::unique_ptr<AudioDevice>(Mixer&)>& open) {
    // The old device goes before the factory runs, so two never share the mixer.
    _device.reset();
    _device = open(_mixer);
    if (!_device) return;
    // Whatever was switched before the device came holds from its first sample.
    _mixer.SetMasterGain(_muted ? 0.0f : 1.0f);
    _mixer.SetBusGain(AudioBus::Game, _gameBusMuted ? 0.0f : 1.0f);
}

VoiceId AudioSystem::Play(ClipId clip, const VoiceParams& params) {
    // Muted, nothing starts: a cue sent in the frame of the switch is not half heard.
    return _device && !_muted ? _mixer.Play(clip, params) : 0;
}

void AudioSystem::Set(VoiceId voice, float gain, float pitch) {
    if (_device) _mixer.Set(voice, gain, pitch);
}

void AudioSystem::Stop(VoiceId voice, float fadeSeconds) {
    if (_device) _mixer.Stop(voice, fadeSeconds);
}

void AudioSystem::SetMuted(bool muted) {
    if (muted == _muted) return;
    _muted = muted;
    if (_device) _mixer.SetMasterGain(muted ? 0.0f : 1.0f);
}

void AudioSystem::SetGameBusMuted(bool muted) {
    if (muted == _gameBusMuted) return;
    _gameBusMuted = muted;
    if (_device) _mixer.SetBusGain(AudioBus::Game, muted ? 0.0f : 1.0f);
}

float AudioSystem::GameRateFor(float timeScale) {
    if (timeScale <= 0) return 0;
    // A scale of 0.1 gives 0.25, while 0.5 and 2 pass unchanged.
    return std::max(timeScale, MIN_GAME_RATE);
}

void AudioSystem::Pause(bool paused) {
    if (_device) _mixer.SetPaused(paused);
}

void AudioSystem::FrameEnded() {
    if (!_device) return;
    const float rate = GameRateFor(_time->TimeScale());
    // Sent only on a change; one made without a device is still pending here when a device comes.
    if (rate != _gameRate) {
        _gameRate = rate;
        _mixer.SetBusRate(AudioBus::Game, rate);
    }
    _device->FrameEnded(_time->UnscaledDeltaTime());
}
