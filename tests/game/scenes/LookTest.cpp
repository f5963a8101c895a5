// The game's look: every prop, figure, weapon and effect of the game scene dressed once, and
// the copies made during a play dressed as they appear.
#include "game/scenes/Look.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/render/GroundLook.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleLook.h"
#include "engine/render/RenderAssets.h"
#include "game/throw/Chainsaw.h"
#include "game/world/Ground.h"
#include "game/world/Obstruction.h"
#include "game/world/ObstructionFirm.h"
#include "game/world/Spectator.h"
#include "tests/game/gameflow/GameSceneFixture.h"

namespace {

class Look : public GameSceneTest {
protected:
    size_t Count(const auto& pick) {
        size_t n = 0;
        for (const auto& o : scene().Objects())
            for (const auto& c : o->Components()) n += pick(c.get()) ? 1 : 0;
        return n;
    }
    size_t Meshes() {
        return Count([](Component* c) { return dynamic_cast<MeshRenderer*>(c) != nullptr; });
    }
    // Objects with a component T whose subtree shows no mesh.
    template <class T>
    int Undressed() {
        int n = 0;
        for (const auto& o : scene().Objects())
            if (o->GetComponent<T>() && o->GetComponentsInChildren<MeshRenderer>(true).empty()) ++n;
        return n;
    }
    int EffectsWithoutLook() {
        int n = 0;
        for (const auto& o : scene().Objects())
            if (o->GetComponent<ParticleEffect>() && !o->GetComponent<ParticleLook>()) ++n;
        return n;
    }
    GameLook look;
};

TEST_F(Look, DressesEveryPropFigureWeaponAndEffectOnce) {
    look.Dress(scene());
    EXPECT_EQ(Undressed<Chainsaw>(), 0);
    EXPECT_EQ(Undressed<Thrower>(), 0);
    EXPECT_EQ(Undressed<Spectator>(), 0);
    EXPECT_EQ(Undressed<Obstruction>(), 0);
    EXPECT_EQ(Undressed<ObstructionFirm>(), 0);
    EXPECT_EQ(EffectsWithoutLook(), 0);
    // The live course's field knows its start line and goal.
    int fields = 0;
    for (const auto& o : scene().Objects())
        if (o->ActiveInHierarchy())
            if (const GroundLook* g = o->GetComponent<GroundLook>()) {
                ++fields;
                EXPECT_TRUE(g->Def().start);
                EXPECT_TRUE(g->Def().goal);
                EXPECT_EQ(g->Def().stripeSpacing, 10 * GameSceneLayout::UNITS_PER_METRE);
            }
    EXPECT_EQ(fields, 1);

    const size_t meshes = Meshes();
    look.Dress(scene());
    EXPECT_EQ(Meshes(), meshes);
}

TEST_F(Look, CopiesMadeDuringAPlayAreDressedAsTheyAppear) {
    look.Dress(scene());
    Throw(200); // full speed: through the obstructions on the centre line
    bool burst = false;
    for (int i = 0; i < 1200 && !burst; ++i) {
        Step();
        look.Dress(scene());
        for (const auto& o : scene().Objects())
            if (o->Name() == "ObstructionBurst" && o->ActiveInHierarchy()) burst = true;
    }
    ASSERT_TRUE(burst) << "no obstruction burst in the flight";
    EXPECT_EQ(EffectsWithoutLook(), 0);
    EXPECT_EQ(Undressed<Chainsaw>(), 0);
}

TEST(LookArtwork, NamesEveryTextureAndTheCoinTheScreensUse) {
    Engine engine;
    RenderAssets& assets = RenderAssets::Install(engine);
    GameLook::AddArtwork(assets);
    for (const char* name : {"fuel_stripes", "loading_stripes"})
        EXPECT_NE(assets.Texture(name), nullptr) << name;
    EXPECT_NE(assets.Sprite("coins", 0), nullptr);
    EXPECT_NE(assets.Sprite("", 0), nullptr);
}

} // namespace
