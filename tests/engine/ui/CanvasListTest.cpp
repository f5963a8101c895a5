// The UI walk reads the scene's own list of canvases: a canvas made, woken late, moved under
// another, deactivated or destroyed must show in the hit test and draw list exactly as it is.
#include "engine/ui/Image.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIRenderList.h"
#include "tests/engine/ui/UIFixture.h"

#include <gtest/gtest.h>

namespace {

class CanvasListTest : public UIFixture {
protected:
    // A full-screen image on a canvas of its own.
    SceneObject& Layer(const std::string& name, int sortOrder, Transform* parent = nullptr) {
        SceneObject& canvas = Spawn(
            name,
            [=](SceneObject& o) { o.AddComponent<Canvas>(CanvasDef{.sortOrder = sortOrder}); },
            parent);
        Element(name + "Image", canvas, Box(0, 0, 1080, 1920),
                [](SceneObject& o) { o.AddComponent<Image>(ImageDef{.raycastTarget = true}); });
        return canvas;
    }
    std::string Top() {
        SceneObject* hit = UI::HitTest(engine.GetScene(), {10, 10});
        return hit ? hit->Name() : "";
    }
    std::vector<std::string> Drawn() {
        list.Build(scene());
        std::vector<std::string> names;
        for (const UIDrawItem& item : list.Items())
            names.push_back(item.graphic->GetObject().Name());
        return names;
    }
    UIRenderList list;
};

TEST_F(CanvasListTest, CanvasesJoinAndLeaveAsTheyWakeMoveAndGo) {
    EXPECT_EQ("", Top());
    SceneObject& back = Layer("Back", 0);
    EXPECT_EQ("BackImage", Top());

    // Made before the front one but woken after it: creation order still decides equal sorts.
    SceneObject& sleeper = Layer("Sleeper", 1);
    sleeper.SetActive(false);
    SceneObject& front = Layer("Front", 1);
    EXPECT_EQ("FrontImage", Top());
    sleeper.SetActive(true);
    EXPECT_EQ((std::vector<std::string>{"BackImage", "SleeperImage", "FrontImage"}), Drawn());

    // Under another canvas it is an element of that tree, drawn within its parent's order.
    front.GetTransform().SetParent(&back.GetTransform(), false);
    EXPECT_EQ((std::vector<std::string>{"BackImage", "FrontImage", "SleeperImage"}), Drawn());
    front.GetTransform().SetParent(nullptr, false);
    EXPECT_EQ("FrontImage", Top());

    front.SetActive(false);
    EXPECT_EQ("SleeperImage", Top());
    scene().Destroy(sleeper);
    EXPECT_EQ("BackImage", Top()); // missing at once for the walk
    Step();
    EXPECT_EQ((std::vector<std::string>{"BackImage"}), Drawn());
    front.SetActive(true);
    EXPECT_EQ((std::vector<std::string>{"BackImage", "FrontImage"}), Drawn());
}

TEST_F(CanvasListTest, ACanvasTemplateCopiedInTheFrameIsOnScreenAtOnce) {
    Template tmpl = scene().MakeTemplate("Popup", [this](SceneObject& o) {
        o.AddComponent<Canvas>(CanvasDef{.sortOrder = 5});
        Element("PopupImage", o, Box(0, 0, 1080, 1920),
                [](SceneObject& e) { e.AddComponent<Image>(ImageDef{.raycastTarget = true}); });
    });
    EXPECT_EQ("", Top()); // the template itself is inactive
    SceneObject& copy = scene().Instantiate(tmpl);
    copy.SetActive(true);
    EXPECT_EQ("PopupImage", Top());
    scene().Destroy(copy);
    Step();
    EXPECT_EQ("", Top());
}

} // namespace
