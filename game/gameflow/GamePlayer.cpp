#include "game/gameflow/GamePlayer.h"

#include "engine/core/Assert.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/PrefsTransaction.h"
#include "engine/reactive/Reactive.h"
#include "game/economy/CoinReward.h"
#include "game/economy/LevelUpGroupManager.h"
#include "game/economy/PlayTimes.h"
#include "game/economy/PlayerLevel.h"
#include "game/feedback/DistanceMeasure.h"
#include "game/feedback/TargetFollowCamera.h"
#include "game/gameflow/Stage.h"
#include "game/services/AnalyticsEventSender.h"
#include "game/throw/DragManager.h"
#include "game/throw/ThrowedObject.h"
#include "game/throw/Thrower.h"
#include "game/views/FuelMeterPanel.h"
#include "game/views/NavToPlayView.h"
#include "game/views/ResultView.h"
#include "game/views/TotalCoinText.h"

namespace {
// Counted drag events after which a drag end stops the spin-up, and the release threshold.
constexpr float SPIN_UP_END_COUNT = 50;
constexpr float RELEASE_COUNT = 15;
} // namespace

void GamePlayer::Init(Stage& stage) {
    SF_ASSERT(_dragManager && _thrower && _distanceMeasuring && _navToPlayView && _totalCoinText &&
                  _resultView && _spinLevel && _fuelLevel && _fuelMeterPanel && _coinReward &&
                  _playTimes && _levelUpGroup,
              "game player not wired by the scene");
    DragManager& drag = *_dragManager;
    Ref<Thrower> thrower = _thrower;

    // A fresh play on this stage, with no distance measured yet.
    _stage = stage;
    _distanceMeasuring->Clear();

    // The throw: camera on the weapon, measuring, fuel and boost.
    Ref<GamePlayer> self = this;
    thrower->OnThrowedWeapon.push_back([&scene = GetScene()](ThrowedObject& weapon) {
        TargetFollowCamera::Instance(scene)->FollowWeapon(weapon.GetObject());
    });
    thrower->OnThrowedWeapon.push_back([self](ThrowedObject& weapon) {
        if (!self) return;
        self->_distanceMeasuring->StartMeasuring(weapon.GetObject(), [self](double distance) {
            if (self) self->OnEndMeasuring(distance);
        });
    });
    thrower->OnThrowedWeapon.push_back([self](ThrowedObject& weapon) {
        if (self) self->WireFuelAndBoost(weapon);
    });

    // The spin limit follows the spin level. The current level arrives at once, so the limit is in
    // place before the thrower's first frame takes its speed step from it; a level bought later in
    // the play raises the limit only.
    _spinLevel->OnLevelChanged()
        .Subscribe([thrower](int level) {
            if (thrower) thrower->SetSpinSpeedByLevel(level);
        })
        .AddTo(*this);

    // The pre-play screen.
    _navToPlayView->Show();
    _totalCoinText->Show();
    _levelUpGroup->Activate();
    _fuelMeterPanel->Hide();

    // The result panel shows the play's coin reward. Bound to the panel, not the play: the reward's
    // reset at next ends it, and each play subscribes afresh.
    Ref<ResultView> resultView = _resultView;
    _coinReward->OnValueChanged()
        .Subscribe([resultView](int coin) {
            if (resultView) resultView->SetCoinReward(coin);
        })
        .AddTo(*_resultView);

    // The touches start to count as drags.
    drag.ObserveDragging();

    // Start of play: only the first touch of the play.
    Ref<NavToPlayView> prompt = _navToPlayView;
    Ref<TotalCoinText> counter = _totalCoinText;
    Ref<LevelUpGroupManager> levelUpGroup = _levelUpGroup;
    drag.OnStartedDragging()
        .First()
        .Subscribe([&scene = GetScene(), thrower, prompt, counter, levelUpGroup] {
            if (prompt) prompt->Hide();
            if (counter) counter->Hide();
            if (levelUpGroup) levelUpGroup->Deactivate();
            if (!thrower) return;
            thrower->PlayHold();
            TargetFollowCamera::Instance(scene)->FollowHuman(thrower->GetObject());
        })
        .AddTo(*this);

    // Spin-up, until a drag end after more than 50 counted events.
    drag.OnDragged()
        .TakeUntil(drag.OnEndedDragging().Where(
            [thrower] { return thrower && thrower->AddedFrameCount() > SPIN_UP_END_COUNT; }))
        .Subscribe([thrower] {
            if (thrower) thrower->AddRotateSpeed();
        })
        .AddTo(*this);

    // The release, once, at the first drag end after more than 15 counted events.
    drag.OnEndedDragging()
        .Where([thrower] { return thrower && thrower->AddedFrameCount() > RELEASE_COUNT; })
        .First()
        .Subscribe([thrower] {
            if (thrower) thrower->ThrowWeaponOnSpecificAngle();
        })
        .AddTo(*this);

    // The camera waits on the title until the throw.
    TargetFollowCamera::Instance(GetScene())->FollowTitleImmidiate();
}

void GamePlayer::WireFuelAndBoost(ThrowedObject& weapon) {
    _fuelMeterPanel->Show();
    Ref<FuelMeterPanel> meter = _fuelMeterPanel;
    weapon.OnChangedFuelRate()
        .Subscribe([meter](float rate) {
            if (meter) meter->SetFillAmount(rate);
        })
        .AddTo(weapon);
    // Filling the tank pushes rate 1 to the meter, replacing the empty tank's rate just sent.
    weapon.SetFuelByLevel(_fuelLevel->Level());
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

void GamePlayer::OnEndMeasuring(double distance) {
    // The unbanked reward and the play count reach the disk together with the result.
    PrefsTransaction result(Prefs::Of(GetEngine()));
    // The reward and the goal test take the distance as a float; the play's record and the
    // labels keep the double.
    const float shown = static_cast<float>(distance);
    _coinReward->AddCoinRewardByDistance(shown);
    const float goal =
        static_cast<float>(_distanceMeasuring->PositionToDistance(_stage->GoalPosition()));
    const bool cleared = shown >= goal; // reaching the goal exactly counts
    _resultView->Show(distance, cleared);
    _playTimes->Add();
    if (!result.Commit()) return; // the store failed: the run stops
    // After the count, so the event's play count includes this play.
    AnalyticsEventSender* analytics = AnalyticsEventSender::Instance(GetScene());
    SF_ASSERT(analytics != nullptr, "the game scene holds an AnalyticsEventSender");
    if (analytics) analytics->PostScore(shown);
    auto handlers = OnPlayEnded; // a handler may start the next play
    for (auto& handler : handlers) handler(distance, cleared);
}
