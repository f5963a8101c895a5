// Turns a watched rewarded ad into a plain callback for game features: the reward arrives in
// the frame after the network reports it, or at once when no rewarded ad is ready. A new
// request ends a waiting one without its callback.
#pragma once

#include "engine/core/Routine.h"
#include "game/ads/IAdManager.h"
#include "game/foundation/SingletonBehaviour.h"

class RewardIntegrator : public SingletonBehaviour<RewardIntegrator> {
public:
    // `onReceivedReward` runs once per reward of rewarded unit 0 while this request waits.
    void ShowReward(AdAction onReceivedReward);

protected:
    void Start() override;

private:
    Routine _DoOnReceiveReward(AdAction onReceivedReward);

    bool _received = false;
    RoutineHandle _subscriber;
};
