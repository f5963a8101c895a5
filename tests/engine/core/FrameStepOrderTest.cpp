// Per-frame steps run in component creation order, whenever each component started, and
// components without a per-frame step of their own never hold the others up.
#include "tests/support/SceneTest.h"

#include <algorithm>

namespace {

// Has no per-frame step of its own: the scene stops calling it.
class Quiet : public Component {};

class FrameStepOrderTest : public SceneTest {
protected:
    // The Update lines of one frame, in order.
    std::vector<std::string> UpdatesOf() {
        steps->lines.clear();
        Step();
        std::vector<std::string> updates;
        std::copy_if(steps->lines.begin(), steps->lines.end(), std::back_inserter(updates),
                     [](const std::string& l) { return l.ends_with(".Update"); });
        return updates;
    }
};

TEST_F(FrameStepOrderTest, CreationOrderHoldsWhateverTheOrderOfStarting) {
    SceneObject& early = SpawnRecorded("Early");
    early.SetActive(false); // starts only after the later ones
    Spawn("Quiet", [](SceneObject& o) { o.AddComponent<Quiet>(); });
    SpawnRecorded("Middle");
    SceneObject& late = SpawnRecorded("Late");
    Step();
    EXPECT_EQ((std::vector<std::string>{"Middle.Update", "Late.Update"}), UpdatesOf());

    early.SetActive(true);
    EXPECT_EQ((std::vector<std::string>{"Early.Update", "Middle.Update", "Late.Update"}),
              UpdatesOf());
    // A component added to an object made earlier is still the newest one.
    early.AddComponent<Recorder>(steps, "Added");
    Step();
    EXPECT_EQ(
        (std::vector<std::string>{"Early.Update", "Middle.Update", "Late.Update", "Added.Update"}),
        UpdatesOf());

    late.SetActive(false);
    EXPECT_EQ((std::vector<std::string>{"Early.Update", "Middle.Update", "Added.Update"}),
              UpdatesOf());
    late.SetActive(true);
    scene().Destroy(*early.GetComponent<Recorder>());
    EXPECT_EQ((std::vector<std::string>{"Middle.Update", "Late.Update", "Added.Update"}),
              UpdatesOf());
    EXPECT_EQ((std::vector<std::string>{"Middle.Update", "Late.Update", "Added.Update"}),
              UpdatesOf());
}

} // namespace
