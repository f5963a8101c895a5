#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRenderList.h"
#include "tests/engine/ui/UIFixture.h"

#include <gtest/gtest.h>

namespace {

class RenderListTest : public UIFixture {
protected:
    std::vector<std::string> DrawnNames() {
        list.Build(scene());
        std::vector<std::string> names;
        for (const UIDrawItem& item : list.Items())
            names.push_back(item.graphic->GetObject().Name());
        return names;
    }
    static Recipe Img(UIColor color = {}) {
        return [color](SceneObject& o) { o.AddComponent<Image>(ImageDef{.color = color}); };
    }

    UIRenderList list;
};

TEST_F(RenderListTest, HierarchyOrderDepthFirstCanvasesBySortOrder) {
    SceneObject& front = MakeCanvas();
    SceneObject& a = Element("A", front, Box(0, 0, 10, 10), Img());
    Element("A1", a, Box(0, 0, 10, 10), Img());
    Element("A2", a, Box(0, 0, 10, 10), Img()).SetActive(false);
    Element("B", front, Box(0, 0, 10, 10), Img());
    Element("Empty", front, Box(0, 0, 0, 10), Img()); // no area, nothing to draw
    // Made later but sorted below the first canvas.
    SceneObject& back = MakeCanvas({.sortOrder = -1});
    Element("Back", back, Box(0, 0, 10, 10), Img());

    EXPECT_EQ((std::vector<std::string>{"Back", "A", "A1", "B"}), DrawnNames());
    a.SetActive(false);
    EXPECT_EQ((std::vector<std::string>{"Back", "B"}), DrawnNames());
    back.SetActive(false);
    EXPECT_EQ((std::vector<std::string>{"B"}), DrawnNames());
}

TEST_F(RenderListTest, ItemsCarryOpacityTintsAndWhatToDraw) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& panel = Element("Panel", canvas, Box(0, 0, 400, 400),
                                 [](SceneObject& o) { o.AddComponent<CanvasGroup>(0.5f); });
    Element("Raw", panel, Box(0, 0, 100, 20), [](SceneObject& o) {
        o.AddComponent<RawImage>(RawImageDef{
            .texture = "fuel", .uvRect = {0.25f, 0, 0.5f, 1}, .color = {1, 1, 1, 0.8f}});
    });
    SceneObject& button = Element("Button", panel, Box(0, 100, 100, 50), [](SceneObject& o) {
        o.AddComponent<Image>(ImageDef{.color = {1, 0.5f, 1, 1}, .sprite = "btn"});
        o.AddComponent<Button>(ButtonDef{.tints = {.disabled = {0.5f, 0.5f, 0.5f, 0.5f}}});
    });
    Element("Label", button, {}, [](SceneObject& o) {
        o.AddComponent<Text>(TextDef{.text = "<sprite=\"coins\" index=0>12", .fontSize = 40});
    });
    Element("Hidden", panel, Box(0, 0, 10, 10), [](SceneObject& o) {
        o.AddComponent<CanvasGroup>(0);
        o.AddComponent<Image>();
    });

    list.Build(scene());
    ASSERT_EQ(3u, list.Items().size());
    const UIDrawItem& raw = list.Items()[0];
    EXPECT_EQ(UIDrawItem::Kind::RawImage, raw.kind);
    EXPECT_EQ("fuel", raw.image);
    EXPECT_EQ((Rect{0.25f, 0, 0.5f, 1}), raw.uvRect);
    EXPECT_EQ((Rect{0, 0, 50, 10}), raw.rect);
    EXPECT_FLOAT_EQ(0.4f, raw.color.a); // its own 0.8 under the panel's 0.5

    const UIDrawItem& normal = list.Items()[1];
    EXPECT_EQ(UIDrawItem::Kind::Image, normal.kind);
    EXPECT_EQ("btn", normal.image);
    EXPECT_EQ((UIColor{1, 0.5f, 1, 0.5f}), normal.color);

    const UIDrawItem& label = list.Items()[2];
    EXPECT_EQ(UIDrawItem::Kind::Text, label.kind);
    EXPECT_FLOAT_EQ(20, label.fontSize); // 40 reference pixels at half scale
    ASSERT_NE(nullptr, label.runs);
    EXPECT_EQ(2u, label.runs->size());
    EXPECT_EQ(button.GetComponent<Image>(), list.Items()[1].graphic);

    button.GetComponent<Button>()->SetInteractable(false);
    list.Build(scene());
    EXPECT_EQ((UIColor{0.5f, 0.25f, 0.5f, 0.25f}), list.Items()[1].color);
}

// A turned panel hands its turn to everything under it: each item is its upright drawn size,
// centred where the turn puts it, with the turn to apply; a label's size follows the scale.
TEST_F(RenderListTest, TurnedItemsCarryTheirTurnAboutWhereTheyShow) {
    SceneObject& canvas = MakeCanvas();
    // 200 x 100 pixels, its pivot (the lower-left corner) at the screen's centre.
    SceneObject& panel =
        Element("Panel", canvas, {.pivot = {0, 0}, .sizeDelta = {400, 200}}, Img());
    Element("Label", panel, Box(0, 0, 400, 100), [](SceneObject& o) {
        o.AddComponent<Text>(TextDef{.text = "PERFECT", .fontSize = 40});
    });
    panel.GetTransform().SetLocalEulerAngles({0, 0, 90});
    panel.GetTransform().SetLocalScale({1.5f, 1.5f, 1});

    list.Build(scene());
    ASSERT_EQ(2u, list.Items().size());
    const float quarter = 3.14159265f / 2;
    const UIDrawItem& face = list.Items()[0];
    EXPECT_NEAR(quarter, face.rotation, 1e-5f);
    // 300 x 150 upright; its centre 150 right and 75 up of the pivot, turned: 75 left, 150 up.
    EXPECT_NEAR(270 - 75 - 150, face.rect.x, 1e-3f);
    EXPECT_NEAR(480 + 150 - 75, face.rect.y, 1e-3f);
    EXPECT_NEAR(300, face.rect.width, 1e-3f);
    EXPECT_NEAR(150, face.rect.height, 1e-3f);
    const UIDrawItem& label = list.Items()[1];
    EXPECT_NEAR(quarter, label.rotation, 1e-5f);
    EXPECT_NEAR(30, label.fontSize, 1e-4f); // 40 reference pixels at half scale, times 1.5
    EXPECT_NEAR(270 - 37.5f - 150, label.rect.x, 1e-3f);

    // Back at rest (as an animation ends): drawn upright again, exactly.
    panel.GetTransform().SetLocalRotation(Quat::Euler({0, 0, 1e-4f}));
    list.Build(scene());
    EXPECT_EQ(0, list.Items()[0].rotation);
}

} // namespace
