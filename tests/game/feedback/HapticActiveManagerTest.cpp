/*
 * Checks that impacts reach the haptics device only while the manager is switched on, and that the
 * first manager outlives a scene change with its on/off state intact. The fixture installs a
 * recording device, so each request can be counted right after the call that made it.
 */
#include "game/feedback/HapticActiveManager.h"
#include "tests/support/RecordingHaptics.h"

#include "tests/support/SceneTest.h"

class HapticActiveManagerTest : public SceneTest {
protected:
    RecordingHaptics device;
    // Declared after `device`, so it is built later and torn down first, while the recorder it was
    // given still exists.
    Haptics::Scope installed{device};
};

TEST_F(HapticActiveManagerTest, ImpactIsOneLightImpactOnlyWhileActivated) {
    Spawn("Haptics").AddComponent<HapticActiveManager>();
    HapticActiveManager* haptics = HapticActiveManager::Instance();
    ASSERT_NE(haptics, nullptr);
    EXPECT_TRUE(haptics->IsActivated()) << "on by default";
    haptics->Impact();
    EXPECT_EQ(device.impacts, std::vector<HapticImpact>{HapticImpact::Light});

    haptics->SetIsActivated(false);
    haptics->Impact();
    EXPECT_EQ(device.impacts.size(), 1u) << "switched off: no call to the device";
    haptics->SetIsActivated(true);
    haptics->Impact();
    EXPECT_EQ(device.impacts.size(), 2u);
}

TEST_F(HapticActiveManagerTest, SurvivesSceneChangesAndTheNextScenesCopyGoes) {
    for (const char* name : {"First", "Second"})
        scene().RegisterScene(name, [](Scene& s) {
            s.Spawn("Haptics").AddComponent<HapticActiveManager>();
            s.Spawn("Marker");
        });
    scene().LoadSceneNow("First");
    Step(); // the first frame marks it to survive
    HapticActiveManager* first = HapticActiveManager::Instance();
    ASSERT_NE(first, nullptr);
    // Off differs from the default, so the last check can tell the survivor's state from that of a
    // fresh copy.
    first->SetIsActivated(false);

    scene().LoadScene("Second");
    Step(2);
    EXPECT_EQ(HapticActiveManager::Instance(), first);
    int managers = 0;
    // An object already marked destroyed may still be listed, so it is left out of the count.
    for (auto& o : scene().Objects())
        if (o->GetComponent<HapticActiveManager>() && !o->IsDestroyed()) ++managers;
    EXPECT_EQ(managers, 1) << "the duplicate removed itself";
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "the duplicate line";
    EXPECT_FALSE(first->IsActivated()) << "the survivor keeps its state";
}
