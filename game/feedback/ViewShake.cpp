#include "game/feedback/ViewShake.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/gameflow/GameSequencer.h"
#include "game/throw/ThrowedObject.h"
#include "game/throw/Thrower.h"
#include "game/world/Obstruction.h"
#include "game/world/ObstructionFirm.h"
#include "game/world/PropSize.h"

#include <algorithm>
#include <cmath>

float ViewShake::Strength(float size) {
    // Size 2 (a small wall) to 5 (a big crate and more), as the crash's loudness goes.
    const float k = Clamp01((size - 2) / 3);
    return 0.25f + 0.45f * k;
}

void ViewShake::Kick(float size) {
    if (_kicksThisFrame >= KICKS_PER_FRAME) return;
    ++_kicksThisFrame;
    _peak = std::min(MAX_AMPLITUDE, Amplitude() + Strength(size));
    _age = 0;
}

float ViewShake::Amplitude() const {
    if (_age >= DURATION) return 0;
    const float left = 1 - _age / DURATION;
    return _peak * left * left;
}

void ViewShake::Update() {
    FollowPlay();
    _kicksThisFrame = 0;
    const float amplitude = Amplitude();
    Vec3 offset{};
    if (amplitude > 0) {
        // A new direction every frame: a rattle, not a sway.
        const float turn =
            static_cast<float>(_random.Next() >> 40) / static_cast<float>(1ull << 24) * 360;
        offset = {amplitude * std::cos(turn * DEG2RAD), amplitude * std::sin(turn * DEG2RAD), 0};
    }
    if (_view) _view->SetOffset(offset);
    _age = std::min(DURATION, _age + GetTime().UnscaledDeltaTime());
}

// Each play is a fresh copy of the game player: listen to the weapon its thrower lets go.
void ViewShake::FollowPlay() {
    GamePlayer* player = _sequencer ? _sequencer->GamePlayerInstance() : nullptr;
    if (!player || player == _player.Get()) return;
    _player = player;
    Thrower* thrower = player->_thrower.Get();
    if (!thrower) return;
    Ref<ViewShake> self = this;
    thrower->OnThrowedWeapon.push_back([self](ThrowedObject& weapon) {
        // A prop reports to the weapon once, when it breaks; the ground reports itself.
        weapon.OnChildCollision.push_back([self](Collider&, Collider& other) {
            const SceneObject* prop = PropOf(other);
            if (self && prop) self->Kick(PropSize(*prop));
        });
    });
}
