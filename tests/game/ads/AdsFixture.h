// A scene with the ad manager over the network double, installed with a key, and helpers to
// bring the manager to "network ready, formats set up".
#pragma once

#include "game/ads/MediationManager.h"
#include "tests/support/FakeAdNetwork.h"
#include "tests/support/SceneTest.h"

#include <string>
#include <vector>

inline AdUnits TestUnits() { return AdUnits("inter", {"r0", "r1"}, "banner"); }

class AdsTest : public SceneTest {
protected:
    MediationManager& SpawnManager(const AdUnits& units = TestUnits()) {
        SceneObject& o = Spawn("Ads", [&](SceneObject& obj) {
            obj.AddComponent<MediationManager>().androidAdUnits = units;
        });
        return *o.GetComponent<MediationManager>();
    }
    // First frame run, the network reported ready and the set-up done; calls cleared.
    MediationManager& ReadyManager(const AdUnits& units = TestUnits()) {
        MediationManager& m = SpawnManager(units);
        Step();
        fake.ReportInitialized();
        Step();
        fake.ClearCalls();
        return m;
    }

    FakeAdNetwork fake{&engine.GetTime()};
    AdNetworks::Scope installed{engine, fake, "test-key"};
};

// An event's value as text: "-" for nothing, the number, or "<label>x<amount>".
inline std::string ArgsText(const AdArgs& args) {
    if (std::holds_alternative<int>(args)) return std::to_string(std::get<int>(args));
    if (auto* r = std::get_if<AdReward>(&args)) return r->label + "x" + std::to_string(r->amount);
    return "-";
}
