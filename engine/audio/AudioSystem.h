// The sound service as an engine system: it owns the mixer and the device that plays it. Game
// code plays cues and steers looping voices through it; the engine's pause notice pauses all
// sound and the game's time scale sets the game bus's playback rate every frame. Without a
// device (headless, no sound card, muted for the run) nothing is sent and nothing plays.
#pragma once

#include "engine/audio/AudioDevice.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Engine.h"

#include <functional>
#include <memory>

class Time;

class AudioSystem : public EngineSystem {
public:
    // The slowest the game bus plays: at a tenth of the game's speed a chainsaw would drop
    // below hearing, so slow motion bottoms out at a deep growl instead.
    static constexpr float MIN_GAME_RATE = 0.25f;

    AudioSystem(const Time& time, std::shared_ptr<const ClipBank> clips);
    ~AudioSystem() override;

    // Opens the device with a factory given the mixer to pull from; a null result leaves the
    // system without one. The device is closed before the mixer goes.
    void AttachDevice(const std::function<std::unique_ptr<AudioDevice>(Mixer&)>& open);
    AudioDevice* Device() const { return _device.get(); }
    // Whether anything can be heard: a device is attached.
    bool Live() const { return _device != nullptr; }

    // Cues and voices; all do nothing without a device.
    VoiceId Play(ClipId clip, const VoiceParams& params);
    void Set(VoiceId voice, float gain, float pitch);
    void Stop(VoiceId voice, float fadeSeconds = 0.02f);

    // The player's switch: muted, nothing is heard and no cue starts.
    void SetMuted(bool muted);
    bool Muted() const { return _muted; }
    // The game bus alone, under a full-screen ad.
    void SetGameBusMuted(bool muted);
    bool GameBusMuted() const { return _gameBusMuted; }

    // The game bus's playback rate for a time scale: the scale, no slower than MIN_GAME_RATE,
    // and 0 (held) for a stopped game.
    static float GameRateFor(float timeScale);

    Mixer& GetMixer() { return _mixer; }

    SystemSlot Slot() const override { return SystemSlot::Sound; }
    void Pause(bool paused) override;
    void FrameEnded() override;

private:
    const Time* _time; // the owning engine's clocks
    Mixer _mixer;
    std::unique_ptr<AudioDevice> _device;
    bool _muted = false;
    bool _gameBusMuted = false;
    float _gameRate = 1;
};
