// The game's sounds, all made in code at start-up from oscillators, noise, envelopes and filters:
// the chainsaw's engine, rev, flight buzz and grind, the world's crashes, thud and crowd, and the
// screens' sting, whoosh, coin tick, click, chime and denied buzz.
#pragma once

#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <memory>

// Each cue's clip id is its position here plus one: the bank is built in this order.
enum class Cue : uint8_t {
    EngineLoop, // loops; its pitch follows the spin
    Rev,
    FlightBuzz, // loops; rises while boosting
    Grind,
    Crash0,
    Crash1,
    Crash2,
    Crash3,
    Thud,
    Cheer,
    Perfect,
    Whoosh,
    CoinTick,
    Click,
    LevelUp,
    Denied,
    Count
};
inline constexpr int CRASH_VARIATIONS = 4;

inline ClipId ClipOf(Cue cue) { return static_cast<ClipId>(static_cast<int>(cue) + 1); }

// Every cue, synthesised; a few tens of milliseconds of work.
std::shared_ptr<const ClipBank> MakeSoundBank();
