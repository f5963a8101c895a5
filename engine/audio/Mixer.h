// The mixer: up to 32 voices of clips, one-shot or looping, each with its gain, pitch and pan,
// on one of two buses. The game bus follows the game's clock (its playback rate slows pitch and
// tempo together) and is muted under a full-screen ad; the UI bus keeps real time. The game
// thread sends commands through a lock-free ring; the audio callback drains it at the start of
// every render and then mixes, without locks or allocation. When all voices are busy a new one
// takes the place of the quietest (the oldest of equals), one-shots before loops.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/CommandRing.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

enum class AudioBus : uint8_t { Game, UI };

// A voice's handle; 0 is none. A handle whose voice has ended or been stolen does nothing.
using VoiceId = uint32_t;

struct VoiceParams {
    float gain = 1;
    float pitch = 1; // playback rate of the clip, before the bus's rate
    float pan = 0;   // -1 left .. 1 right
    AudioBus bus = AudioBus::Game;
    bool loop = false;
};

struct MixerStats {
    int activeVoices = 0;
    uint64_t stolen = 0;          // voices taken over by newer ones
    uint64_t droppedCommands = 0; // commands lost to a full ring
};

class Mixer {
public:
    static constexpr int MAX_VOICES = 32;
    static constexpr int CHANNELS = 2;

    explicit Mixer(std::shared_ptr<const ClipBank> clips, size_t commandCapacity = 2048);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // ---- Game thread ----
    // Starts a voice; its handle, or 0 for an unknown clip or a full command ring.
    VoiceId Play(ClipId clip, const VoiceParams& params);
    // A playing voice's gain and pitch; both change smoothly over a few milliseconds.
    void Set(VoiceId voice, float gain, float pitch);
    // Fades the voice out over `fadeSeconds` and frees it.
    void Stop(VoiceId voice, float fadeSeconds = 0.02f);
    void StopAll();
    // Bus volume (0 mutes, with a short fade) and playback rate (0 holds its voices still).
    void SetBusGain(AudioBus bus, float gain);
    void SetBusRate(AudioBus bus, float rate);
    void SetMasterGain(float gain);
    // Paused, the output is silence and every voice waits where it is.
    void SetPaused(bool paused);

    // ---- Audio thread (or one offline caller) ----
    // Interleaved stereo, `frames` frames.
    void Render(float* out, size_t frames);
    void Render(int16_t* out, size_t frames);

    // Any thread; figures of the last render.
    MixerStats Stats() const;
    const ClipBank& Clips() const { return *_clips; }

private:
    enum class Op : uint8_t { Play, Set, Stop, StopAll, BusGain, BusRate, Master, Pause };
    struct Command {
        Op op = Op::Play;
        AudioBus bus = AudioBus::Game;
        ClipId clip = 0;
        bool flag = false;
        VoiceId voice = 0;
        float a = 0, b = 0, c = 0;
    };
    struct Voice {
        VoiceId id = 0; // 0: free
        const AudioClip* clip = nullptr;
        double position = 0;
        float pitch = 1;
        float gain = 0, targetGain = 0;
        float panL = 0, panR = 0;
        float fadeStep = 0; // per sample while stopping; 0 otherwise
        uint64_t order = 0; // start order, for the oldest of equals
        AudioBus bus = AudioBus::Game;
        bool loop = false;
        bool stopping = false;
    };
    struct Bus {
        float gain = 1, targetGain = 1;
        float rate = 1;
    };

    void Send(const Command& command);
    void Apply(const Command& command);
    void Start(const Command& command);
    Voice* Find(VoiceId id);
    Voice& FreeOrStolen();
    void MixBlock(float* out, size_t frames);

    std::shared_ptr<const ClipBank> _clips;
    CommandRing<Command> _commands;
    VoiceId _nextId = 0; // game thread

    // Audio thread only.
    std::array<Voice, MAX_VOICES> _voices{};
    std::array<Bus, 2> _buses{};
    float _master = 1, _targetMaster = 1;
    bool _paused = false;
    uint64_t _started = 0;

    std::atomic<int> _activeVoices{0};
    std::atomic<uint64_t> _stolen{0};
    std::atomic<uint64_t> _dropped{0};
};
