#include "game/sound/GameSounds.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "game/ads/MediationManager.h"
#include "game/economy/LevelUpGroupManager.h"
#include "game/economy/LevelUpManager.h"
#include "game/feedback/BestDistance.h"
#include "game/gameflow/GamePlayer.h"
#include "game/sound/SoundService.h"
#include "game/throw/Chainsaw.h"
#include "game/throw/Thrower.h"
#include "game/views/TotalCoinText.h"
#include "game/world/Ground.h"
#include "game/world/Obstruction.h"
#include "game/world/ObstructionFirm.h"
#include "game/world/PropSize.h"
#include "game/world/Spectator.h"

#include <algorithm>
#include <cmath>

namespace {
// The engine idles at 0.8x its clip and screams at 2.4x at the spin's limit.
constexpr float ENGINE_PITCH_IDLE = 0.8f, ENGINE_PITCH_TOP = 2.4f;
constexpr float ENGINE_GAIN_IDLE = 0.3f, ENGINE_GAIN_TOP = 0.85f;
// The buzz cruises, and climbs while the boost burns: higher as the tank runs down.
constexpr float BUZZ_GAIN = 0.3f, BUZZ_GAIN_BOOST = 0.7f;
constexpr float BUZZ_PITCH_BOOST = 1.25f, BUZZ_PITCH_EMPTYING = 0.35f;
constexpr float BUZZ_DIE_SECONDS = 0.5f;
// At most this many crashes start in one frame; the rest of a burst is the same noise.
constexpr int CRASHES_PER_FRAME = 3;
// Frames between repeats of the short contact sounds and the coin ticks.
constexpr uint64_t THUD_GAP = 6, GRIND_GAP = 4, TICK_GAP = 3;
// Real seconds between crowd cheers, and how far to the side a passing crowd is heard.
constexpr double CHEER_GAP = 2.5;
constexpr float CROWD_REACH = 60;
constexpr uint64_t CROWD_EVERY = 10; // frames between looks for the crowd
} // namespace

VoiceId GameSounds::Play(Cue cue, const VoiceParams& params) {
    AudioSystem* audio = SoundService(*this);
    if (!audio) return 0;
    // Under a full-screen ad the game is silent; the UI has nothing to say there either.
    if (_adUp) return 0;
    return audio->Play(ClipOf(cue), params);
}

float GameSounds::Jitter(float spread) {
    const float u = static_cast<float>(_random.Next() >> 40) / static_cast<float>(1ull << 24);
    return 1 + spread * (2 * u - 1);
}

void GameSounds::Start() {
    _ads = GetObject().GetScene().FindFirstActive<MediationManager>();
    Ref<GameSounds> self = this;
    if (_canvas) {
        for (Button* button : _canvas->GetComponentsInChildren<Button>(true)) {
            button->OnClick()
                .Subscribe([self] {
                    if (self) self->Play(Cue::Click, {.gain = 0.6f, .bus = AudioBus::UI});
                })
                .AddTo(*this);
            button->OnDenied()
                .Subscribe([self] {
                    if (self) self->Play(Cue::Denied, {.gain = 0.6f, .bus = AudioBus::UI});
                })
                .AddTo(*this);
        }
    }
    if (_levelUpGroup)
        for (const Ref<LevelUpManager>& mng : _levelUpGroup->_levelUpMngs)
            if (mng)
                mng->OnLevelUp.push_back([self](const LevelUpRecord&) {
                    if (self) self->Play(Cue::LevelUp, {.gain = 0.8f, .bus = AudioBus::UI});
                });
    if (_totalCoinText) _coinsShown = _totalCoinText->CurrentValue();
}

void GameSounds::Update() {
    // Nothing to be heard (headless, no device, muted for the run): no work at all.
    AudioSystem* audio = SoundService(*this);
    if (!audio || !audio->Live()) return;
    _crashesThisFrame = 0;
    _crashLoad *= 0.85f;
    const bool adUp = _ads && _ads->IsShowingVideoAd();
    if (adUp != _adUp) {
        _adUp = adUp;
        audio->SetGameBusMuted(adUp);
    }
    FollowPlayer();
    if (_thrower && !_weapon) UpdateSpin(*_thrower);
    if (_weapon) {
        UpdateBuzz(*_weapon);
        ListenForCrowd(_weapon->GetTransform().Position());
    }
    UpdateCoinTicks();
}

// A play is a fresh copy of the game player: when a new one is in place, listen to it.
void GameSounds::FollowPlayer() {
    if (_player && !_player->IsDestroyed()) return;
    GamePlayer* player = nullptr;
    for (const auto& o : GetObject().GetScene().Objects()) {
        if (!o->ActiveInHierarchy()) continue;
        GamePlayer* p = o->GetComponent<GamePlayer>();
        if (p && !p->IsDestroyed()) {
            player = p;
            break;
        }
    }
    if (!player) return;
    StopLoops(0.1f);
    _player = player;
    _thrower = player->_thrower;
    _weapon = nullptr;
    _buzzDead = false;
    _crowdZKnown = false;
    Ref<GameSounds> self = this;
    Ref<Thrower> thrower = _thrower;
    if (thrower)
        thrower->OnThrowedWeapon.push_back([self, thrower](ThrowedObject& weapon) {
            // Read before the thrower's next frame puts its speed back to 0.
            const bool perfect =
                thrower && thrower->CurrentRotationSpeed() >= thrower->RotationLimitSpeed();
            if (self) self->OnThrow(weapon, perfect);
        });
    player->OnPlayEnded.push_back([self](float, bool cleared) {
        if (!self) return;
        self->StopLoops(0.4f);
        self->Play(Cue::Whoosh, {.gain = 0.7f, .bus = AudioBus::UI});
        // The result has taken the play's distance by now: the best says whether it beat it.
        const bool newBest = self->_bestDistance && self->_bestDistance->IsNewBest();
        if (cleared || newBest) self->Play(Cue::Cheer, {.gain = 0.45f, .bus = AudioBus::UI});
    });
}

void GameSounds::StopLoops(float fadeSeconds) {
    if (AudioSystem* audio = SoundService(*this)) {
        audio->Stop(_engineVoice, fadeSeconds);
        audio->Stop(_buzzVoice, fadeSeconds);
    }
    _engineVoice = _buzzVoice = 0;
}

void GameSounds::UpdateSpin(const Thrower& thrower) {
    const float limit = std::max(1.0f, thrower.RotationLimitSpeed());
    const float speed = thrower.CurrentRotationSpeed();
    if (speed <= 0) return; // silent until the first drag spins it
    const float k = Clamp01(speed / limit);
    const float pitch = ENGINE_PITCH_IDLE + (ENGINE_PITCH_TOP - ENGINE_PITCH_IDLE) * k;
    const float gain = ENGINE_GAIN_IDLE + (ENGINE_GAIN_TOP - ENGINE_GAIN_IDLE) * k;
    if (!_engineVoice) {
        _engineVoice = Play(Cue::EngineLoop, {.gain = gain, .pitch = pitch, .loop = true});
        return;
    }
    if (AudioSystem* audio = SoundService(*this)) audio->Set(_engineVoice, gain, pitch);
}

void GameSounds::OnThrow(ThrowedObject& weapon, bool perfect) {
    if (AudioSystem* audio = SoundService(*this)) audio->Stop(_engineVoice, 0.08f);
    _engineVoice = 0;
    _weapon = weapon;
    Play(Cue::Rev, {.gain = 1});
    if (perfect) Play(Cue::Perfect, {.gain = 0.8f, .bus = AudioBus::UI});
    _buzzGain = BUZZ_GAIN;
    _buzzPitch = 1;
    _buzzVoice = Play(Cue::FlightBuzz, {.gain = _buzzGain, .loop = true});
    Ref<GameSounds> self = this;
    Ref<ThrowedObject> saw = weapon;
    weapon.OnChildCollision.push_back([self, saw](Collider& child, Collider& other) {
        if (self && saw) self->OnContact(*saw, child, other);
    });
}

void GameSounds::UpdateBuzz(const ThrowedObject& weapon) {
    if (_buzzDead || !_buzzVoice) return;
    AudioSystem* audio = SoundService(*this);
    if (!audio) return;
    const float total = weapon.TotalFuel();
    const float left = total > 0 ? weapon.CurrentFuel() / total : 0;
    if (left <= 0 && !weapon.IsBoosting()) {
        // The tank is dry: the buzz winds down and stays off for the rest of the flight.
        audio->Stop(_buzzVoice, BUZZ_DIE_SECONDS);
        _buzzVoice = 0;
        _buzzDead = true;
        return;
    }
    const bool boosting = weapon.IsBoosting();
    const float gain = boosting ? BUZZ_GAIN_BOOST : BUZZ_GAIN;
    const float pitch = boosting ? BUZZ_PITCH_BOOST + BUZZ_PITCH_EMPTYING * (1 - Clamp01(left)) : 1;
    // Eased over a few frames, so a tap's boost swells rather than switches.
    _buzzGain += (gain - _buzzGain) * 0.25f;
    _buzzPitch += (pitch - _buzzPitch) * 0.25f;
    audio->Set(_buzzVoice, _buzzGain, _buzzPitch);
}

void GameSounds::OnContact(ThrowedObject& weapon, Collider& child, Collider& other) {
    const uint64_t frame = GetTime().FrameCount();
    const Rigidbody* body = weapon.Rb();
    const float speed = body ? body->Velocity().Length() : 0;
    if (const auto* saw = dynamic_cast<const Chainsaw*>(&weapon)) {
        const bool tooth = std::any_of(saw->_teeth.begin(), saw->_teeth.end(),
                                       [&](const Ref<Collider>& t) { return t == &child; });
        if (tooth && frame - _lastGrindFrame >= GRIND_GAP) {
            _lastGrindFrame = frame;
            Play(Cue::Grind, {.gain = 0.55f, .pitch = Jitter(0.08f)});
        }
    }
    if (other.GetObject().GetComponent<Ground>()) {
        if (frame - _lastThudFrame < THUD_GAP) return;
        _lastThudFrame = frame;
        Play(Cue::Thud, {.gain = 0.35f + 0.65f * Clamp01(speed / 30), .pitch = Jitter(0.05f)});
        return;
    }
    if (const SceneObject* prop = PropOf(other)) Crash(*prop, weapon);
}

void GameSounds::Crash(const SceneObject& prop, const ThrowedObject& weapon) {
    if (_crashesThisFrame >= CRASHES_PER_FRAME) return;
    ++_crashesThisFrame;
    // Size 2 (a small wall) to 5 (a big crate and more): louder and lower as it grows.
    const float k = Clamp01((PropSize(prop) - 2) / 3);
    const float load = 1 / std::sqrt(1 + _crashLoad);
    _crashLoad += 1;
    // Never the same variation twice running.
    int variation = static_cast<int>(_random.Next() % (CRASH_VARIATIONS - 1));
    if (variation >= _lastCrash && _lastCrash >= 0) ++variation;
    _lastCrash = variation;
    const float side = prop.GetTransform().Position().x - weapon.GetTransform().Position().x;
    Play(static_cast<Cue>(static_cast<int>(Cue::Crash0) + variation),
         {.gain = (0.55f + 0.45f * k) * load,
          .pitch = (1.15f - 0.4f * k) * Jitter(0.06f),
          .pan = std::clamp(side / 10, -0.5f, 0.5f)});
}

// The crowd stands along the course: each time the saw flies past a spectator (within reach to
// the side), the crowd cheers, no more often than every few seconds.
void GameSounds::ListenForCrowd(Vec3 at) {
    if (GetTime().FrameCount() % CROWD_EVERY != 0) return;
    const float from = _crowdZ;
    _crowdZ = at.z;
    const bool known = _crowdZKnown;
    _crowdZKnown = true;
    if (!known || GetTime().RealSinceStart() - _lastCheer < CHEER_GAP) return;
    for (const auto& o : GetObject().GetScene().Objects()) {
        if (!o->ActiveInHierarchy() || !o->GetComponent<Spectator>()) continue;
        const Vec3 p = o->GetTransform().Position();
        if (p.z <= from || p.z > at.z || std::fabs(p.x - at.x) > CROWD_REACH) continue;
        _lastCheer = GetTime().RealSinceStart();
        const float near = Clamp01(1 - at.y / 150);
        Play(Cue::Cheer, {.gain = 0.25f + 0.5f * near,
                          .pitch = Jitter(0.05f),
                          .pan = std::clamp((p.x - at.x) / CROWD_REACH, -0.6f, 0.6f)});
        return;
    }
}

void GameSounds::UpdateCoinTicks() {
    if (!_totalCoinText) return;
    const int shown = _totalCoinText->CurrentValue();
    if (shown == _coinsShown) return;
    _coinsShown = shown;
    const uint64_t frame = GetTime().FrameCount();
    if (frame - _lastTickFrame < TICK_GAP) return;
    _lastTickFrame = frame;
    Play(Cue::CoinTick, {.gain = 0.35f, .pitch = Jitter(0.03f), .bus = AudioBus::UI});
}
