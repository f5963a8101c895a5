// What the game sounds like: listens to the plays and the screens and plays the cues. The saw's
// engine while the thrower spins (pitch and loudness with the spin against its limit), the rev
// at the release, the flight's buzz rising while the boost burns and dying with the tank, the
// teeth's grind, a crash per break (bigger props louder and lower, varied, capped in a burst),
// a thud on the ground, the crowd as the saw flies past it and at a clear or a new best; the
// PERFECT sting, the result's whoosh, coin ticks while the counter counts, a click per button
// tap, a chime per level-up, a buzz for a refused tap. A full-screen ad silences the game. Its
// variations draw from a generator of its own, never from the game's.
#pragma once

#include "engine/audio/Mixer.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SplitMix.h"
#include "game/sound/SoundBank.h"

#include <cstdint>

class BestDistance;
class Collider;
class GamePlayer;
class LevelUpGroupManager;
class MediationManager;
class ResultView;
class ThrowedObject;
class Thrower;
class TotalCoinText;

class GameSounds : public Component {
public:
    // Set by the scene.
    Ref<SceneObject> _canvas; // every button on it clicks (or buzzes when refused)
    Ref<TotalCoinText> _totalCoinText;
    Ref<LevelUpGroupManager> _levelUpGroup;
    Ref<BestDistance> _bestDistance; // a new best cheers as a clear does

    // The game bus's voices now, for the curious (tests).
    VoiceId EngineVoice() const { return _engineVoice; }
    VoiceId BuzzVoice() const { return _buzzVoice; }

protected:
    void Start() override;
    void Update() override;

private:
    void FollowPlayer();
    void OnThrow(ThrowedObject& weapon, bool perfect);
    void OnContact(ThrowedObject& weapon, Collider& child, Collider& other);
    void Crash(const SceneObject& prop, const ThrowedObject& weapon);
    void UpdateSpin(const Thrower& thrower);
    void UpdateBuzz(const ThrowedObject& weapon);
    void ListenForCrowd(Vec3 at);
    void UpdateCoinTicks();
    void StopLoops(float fadeSeconds);
    VoiceId Play(Cue cue, const VoiceParams& params);
    float Jitter(float spread); // 1 +- spread, from the sound's own generator

    Ref<GamePlayer> _player;
    Ref<Thrower> _thrower;
    Ref<ThrowedObject> _weapon;
    Ref<MediationManager> _ads;
    bool _adUp = false;
    VoiceId _engineVoice = 0;
    VoiceId _buzzVoice = 0;
    float _buzzGain = 0, _buzzPitch = 1;
    bool _buzzDead = false;
    int _lastCrash = -1;
    float _crashLoad = 0; // recent crashes, falling away: a burst gets quieter per crash
    int _crashesThisFrame = 0;
    uint64_t _lastThudFrame = 0, _lastGrindFrame = 0, _lastTickFrame = 0;
    double _lastCheer = -100;
    float _crowdZ = 0;
    bool _crowdZKnown = false;
    int _coinsShown = 0;
    SplitMix _random{0x5A3DF11Eull};
};
