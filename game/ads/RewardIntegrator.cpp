#include "game/ads/RewardIntegrator.h"

#include "game/ads/MediationManager.h"

void RewardIntegrator::Start() {
    MediationManager* manager = MediationManager::Instance(GetScene());
    if (!manager) return;
    // The manager outlives this scene's integrator: the listener must not reach a dead one.
    Ref<RewardIntegrator> self(this);
    manager->AddOnRewardedAdReceivedRewardEventListener(
        [self](const std::string&, const AdArgs&) {
            if (RewardIntegrator* integrator = self.Get()) integrator->_received = true;
        },
        0);
}

void RewardIntegrator::ShowReward(AdAction onReceivedReward) {
    if (_subscriber) StopRoutine(_subscriber);
    _subscriber = StartRoutine(_DoOnReceiveReward(std::move(onReceivedReward)));
}

Routine RewardIntegrator::_DoOnReceiveReward(AdAction onReceivedReward) {
    _received = false;
    // Not ready (or no manager in the scene): the reward is granted at once, without an ad.
    if (MediationManager* manager = MediationManager::Instance(GetScene()))
        manager->ShowReward(onReceivedReward, onReceivedReward, 0);
    else if (onReceivedReward)
        onReceivedReward();
    while (!_received) co_await NextFrame{};
    if (onReceivedReward) onReceivedReward();
}
