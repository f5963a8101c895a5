// The upgrade panel and its three button controllers: shown before each play and hidden at the
// first drag, every button re-evaluated after any level-up, a haptic tap per level-up, and the
// ad rule of one visit: buttons out of reach offer a rewarded ad until one such level-up is taken.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "game/economy/LevelUpData.h"

#include <vector>

class LevelUpManager;

class LevelUpGroupManager : public Component {
public:
    // Set by the scene.
    std::vector<Ref<LevelUpManager>> _levelUpMngs; // processed in this order
    Ref<SceneObject> _levelUpGroupPanel;

    // A new visit of the upgrade screen: shows the panel and allows ad offers again.
    void Activate();
    // Hides the panel; changes nothing else.
    void Deactivate();

    bool HasRewardReceived() const { return _hasRewardReceived; }

protected:
    void Awake() override;

private:
    void OnLevelUp(const LevelUpData& record);
    // Over a copy, since a controller's handlers may reach back into the group.
    void UpdateAllWithCoin();

    bool _hasRewardReceived = false;
};
