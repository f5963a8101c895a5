// Code-made artwork: painted with smooth edges whose colour does not darken, stored by name,
// refused when malformed.
#include "engine/render/RenderAssets.h"
#include "tests/support/SceneTest.h"

namespace {

TEST(RenderAssetsPaint, EdgesAreCoveredPartlyWithoutDarkening) {
    // Red up to u = 0.375 on a 4-pixel row: pixel 0 full, pixel 1 half, the rest clear.
    const ImageData image = PaintImage(4, 1, [](float u, float) {
        return u < 0.375f ? RenderColor{1, 0, 0, 1} : RenderColor{0, 0, 1, 0};
    });
    ASSERT_EQ(image.rgba.size(), 16u);
    EXPECT_EQ(image.rgba[3], 255);
    EXPECT_NEAR(image.rgba[7], 128, 1);
    EXPECT_EQ(image.rgba[4], 255); // still pure red, not red mixed with the clear blue
    EXPECT_EQ(image.rgba[6], 0);
    EXPECT_EQ(image.rgba[11], 0);
}

class RenderAssetsStore : public SceneTest {};

TEST_F(RenderAssetsStore, KeepsTexturesAndSpritesApartAndRefusesBadImages) {
    RenderAssets& assets = RenderAssets::Install(engine);
    EXPECT_EQ(&RenderAssets::Install(engine), &assets);
    EXPECT_EQ(RenderAssets::Find(engine), &assets);
    const ImageData dot = PaintImage(2, 2, [](float, float) { return RenderColor{}; });
    assets.SetTexture("coins", dot);
    EXPECT_NE(assets.Texture("coins"), nullptr);
    EXPECT_EQ(assets.Sprite("coins", 0), nullptr);
    assets.SetSprite("coins", 1, PaintImage(3, 3, [](float, float) { return RenderColor{}; }));
    ASSERT_NE(assets.Sprite("coins", 1), nullptr);
    EXPECT_EQ(assets.Sprite("coins", 1)->width, 3);
    EXPECT_EQ(assets.Sprite("", 1), nullptr);

    const uint64_t version = assets.Version();
    assets.SetTexture("broken", ImageData{.width = 4, .height = 4, .rgba = {1, 2, 3}});
    assets.SetTexture("empty", ImageData{});
    EXPECT_EQ(assets.Texture("broken"), nullptr);
    EXPECT_EQ(assets.Version(), version);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    assets.SetTexture("coins", PaintImage(5, 5, [](float, float) { return RenderColor{}; }));
    EXPECT_GT(assets.Version(), version);
    EXPECT_EQ(assets.Texture("coins")->width, 5);
}

} // namespace
