// One upgrade's level, kept in the preference store under a key set in the scene, and the price
// of its next level-up from the cost curve it holds. On every change the price is recomputed
// first and the level written second, both before the call returns.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/reactive/ReactiveValue.h"
#include "game/economy/Counts.h"
#include "game/economy/INeedCoinCalcurator.h"

#include <string>
#include <type_traits>

template <class T>
requires std::is_base_of_v<INeedCoinCalcurator, T>
class IPlayerLevel : public Component {
public:
    // Set by the scene.
    std::string PlayerLevelKey; // one distinct key per upgrade
    T needCoinCalcurator;
    int _initLevel = 1; // the level of a first run

    // Valid from the creation step on.
    int Level() const { return _levelRP.Value(); }
    int NeedCoin() const { return _needCoinRP.Value(); }
    // The current value at once, then every change.
    const ReactiveValue<int>& OnLevelChanged() const { return _levelRP; }
    const ReactiveValue<int>& OnNeedCoinChanged() const { return _needCoinRP; }

    // Stops at the int range rather than wrapping.
    void LevelUp(int addition) { _levelRP.SetValue(counts::Add(Level(), addition)); }
    void SetLevel(int level) { _levelRP.SetValue(level); }

protected:
    IPlayerLevel() = default;

    void Awake() override {
        _levelRP.SetValue(ReadLevel());
        // Both run at once with the loaded level, so the price is valid and the key exists
        // from here on; the price goes first so its watchers never see a stale one after a write.
        _levelRP.Subscribe([this](int level) { SetNeedCoin(level); }).AddTo(*this);
        _levelRP.Subscribe([this](int level) { WriteLevel(level); }).AddTo(*this);
        Log::Info("value: " + std::to_string(Level()));
    }

private:
    void SetNeedCoin(int level) { _needCoinRP.SetValue(needCoinCalcurator.Calc(level)); }
    int ReadLevel() { return Prefs::Of(GetEngine()).GetInt(PlayerLevelKey, _initLevel); }
    void WriteLevel(int level) { Prefs::Of(GetEngine()).SetInt(PlayerLevelKey, level); }

    ReactiveValue<int> _levelRP;
    ReactiveValue<int> _needCoinRP;
};
