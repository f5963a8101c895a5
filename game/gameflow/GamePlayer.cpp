#include "game/gameflow/GamePlayer.h"

#include "engine/core/Assert.h"
#include "engine/core/SceneObject.h"
#include "engine/reactive/Reactive.h"
#include "game/feedback/DistanceMeasure.h"
#include "game/feedback/TargetFollowCamera.h"
#include "game/gameflow/Stage.h"
#include "game/throw/DragManager.h"
#include "game/throw/ThrowedObject.h"
#include "game/throw/Thrower.h"

namespace {
// The level every upgrade starts at; the persisted levels replace it when they join the play.
constexpr int STARTING_LEVEL = 1;
// Counted drag events after which a drag end stops the spin-up, and the release threshold.
constexpr float SPIN_UP_END_COUNT = 50;
constexpr float RELEASE_COUNT = 15;
} // namespace

void GamePlayer::Init(Stage& stage) {
    SF_ASSERT(_dragManager && _thrower && _distanceMeasuring, "game player not wired by the scene");
    DragManager& drag = *_dragManager;
    Ref<Thrower> thrower = _thrower;

    // 1.
    _stage = stage;
    _distanceMeasuring->Clear();

    // 2. The throw: camera on the weapon, measuring, fuel and boost.
    Ref<GamePlayer> self = this;
    thrower->OnThrowedWeapon.push_back([](ThrowedObject& weapon) {
        TargetFollowCamera::Instance()->FollowWeapon(weapon.GetObject());
    });
    thrower->OnThrowedWeapon.push_back([self](ThrowedObject& weapon) {
        if (!self) return;
        self->_distanceMeasuring->StartMeasuring(weapon.GetObject(), [self](float distance) {
            if (self) self->OnEndMeasuring(distance);
        });
    });
    thrower->OnThrowedWeapon.push_back([self](ThrowedObject& weapon) {
        if (self) self->WireFuelAndBoost(weapon);
    });

    // 3. The spin level's stream takes this place; until it joins, every play spins at the
    // starting level, set before the thrower's first frame takes its speed step from it.
    thrower->SetSpinSpeedByLevel(STARTING_LEVEL);

    // 4. The start prompt, the coin counter and the level-up buttons show here, and the fuel
    // meter hides.

    // 5. The result panel's coin text follows the play's coin reward from here.

    // 6.
    drag.ObserveDragging();

    // 7. Start of play: only the first touch of the play.
    drag.OnStartedDragging()
        .First()
        .Subscribe([thrower] {
            // The prompt, the coin counter and the level-up buttons hide here.
            if (!thrower) return;
            thrower->PlayHold();
            TargetFollowCamera::Instance()->FollowHuman(thrower->GetObject());
        })
        .AddTo(*this);

    // 8. Spin-up, until a drag end after more than 50 counted events.
    drag.OnDragged()
        .TakeUntil(drag.OnEndedDragging().Where(
            [thrower] { return thrower && thrower->AddedFrameCount() > SPIN_UP_END_COUNT; }))
        .Subscribe([thrower] {
            if (thrower) thrower->AddRotateSpeed();
        })
        .AddTo(*this);

    // 9. The release, once, at the first drag end after more than 15 counted events.
    drag.OnEndedDragging()
        .Where([thrower] { return thrower && thrower->AddedFrameCount() > RELEASE_COUNT; })
        .First()
        .Subscribe([thrower] {
            if (thrower) thrower->ThrowWeaponOnSpecificAngle();
        })
        .AddTo(*this);

    // 10.
    TargetFollowCamera::Instance()->FollowTitleImmidiate();
}

void GamePlayer::WireFuelAndBoost(ThrowedObject& weapon) {
    // The fuel meter shows here and follows the weapon's fuel rate.
    weapon.SetFuelByLevel(STARTING_LEVEL); // the fuel level's value takes this place
    Ref<ThrowedObject> boosted = weapon;
    _dragManager->OnStartedDragging()
        .Subscribe([boosted] {
            if (boosted) boosted->BoostOn();
        })
        .AddTo(*this);
    _dragManager->OnEndedDragging()
        .Subscribe([boosted] {
            if (boosted) boosted->BoostOff();
        })
        .AddTo(*this);
}

void GamePlayer::OnEndMeasuring(float distance) {
    // The coin reward by distance is added here.
    const float goal = _distanceMeasuring->PositionToDistance(_stage->GoalPosition());
    const bool cleared = distance >= goal;
    // The result panel shows the distance and the clear flag here, the play count goes up and
    // the score is posted.
    auto handlers = OnPlayEnded; // a handler may start the next play
    for (auto& handler : handlers) handler(distance, cleared);
}
