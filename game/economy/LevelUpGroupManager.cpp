#include "game/economy/LevelUpGroupManager.h"

#include "engine/core/Assert.h"
#include "game/economy/LevelUpManager.h"
#include "game/feedback/HapticActiveManager.h"

void LevelUpGroupManager::Awake() {
    Ref<LevelUpGroupManager> self = this;
    for (const Ref<LevelUpManager>& ref : _levelUpMngs) {
        SF_ASSERT(ref, "the upgrade group lists a missing button controller");
        Ref<LevelUpManager> mng = ref;
        mng->OnStateChanged.push_back([self, mng](ButtonState state) {
            if (!self || !mng) return;
            if (state == ButtonState::Deactive && !self->_hasRewardReceived) mng->ActivateAdMode();
        });
        mng->OnLevelUp.push_back([self](const LevelUpRecord& record) {
            if (self && record) self->OnLevelUp(*record);
        });
    }
}

void LevelUpGroupManager::Activate() {
    if (_levelUpGroupPanel) _levelUpGroupPanel->SetActive(true);
    _hasRewardReceived = false;
    // Each assignment raises the state change, so unaffordable buttons get their ad offer here.
    UpdateAllWithCoin();
    // A second chance for those whose ad was not ready a moment ago.
    const std::vector<Ref<LevelUpManager>> mngs = _levelUpMngs;
    for (const Ref<LevelUpManager>& ref : mngs)
        if (LevelUpManager* mng = ref.Get(); mng && mng->IsDeactive()) mng->ActivateAdMode();
}

void LevelUpGroupManager::Deactivate() {
    if (_levelUpGroupPanel) _levelUpGroupPanel->SetActive(false);
}

void LevelUpGroupManager::OnLevelUp(const LevelUpData& record) {
    // Instance() logs its warning when there is no haptic manager; the level-up goes on.
    if (HapticActiveManager* haptics = HapticActiveManager::Instance(GetScene())) haptics->Impact();
    if (dynamic_cast<const LevelUpWithReward*>(&record)) _hasRewardReceived = true;
    UpdateAllWithCoin();
}

void LevelUpGroupManager::UpdateAllWithCoin() {
    const std::vector<Ref<LevelUpManager>> mngs = _levelUpMngs;
    for (const Ref<LevelUpManager>& ref : mngs)
        if (LevelUpManager* mng = ref.Get()) mng->UpdateViewWithCoin();
}
