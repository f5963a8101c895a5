// The game's look: every object of the game scene that the window draws gets its look from the
// recipe that builds it, copies made during a play included; headless builds none.
//
// An object should have a look when it is
//   - a particle effect: a ParticleLook on it (a missing one would draw plain dots);
//   - anything with a collider (props and their pieces, the saw's parts, ground tiles): meshes
//     on the object itself, since whatever the weapon can hit is seen;
//   - a figure (thrower or fan): meshes on it and on each of its direct parts (body, head, arms;
//     an effect part by the first rule);
//   - a stage: meshes on its goal and its start marker, and a field (GroundLook) that knows both.
#include "game/scenes/Look.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/physics/Collider.h"
#include "engine/render/GroundLook.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleLook.h"
#include "engine/render/RenderAssets.h"
#include "game/gameflow/Stage.h"
#include "game/world/Spectator.h"
#include "tests/game/gameflow/GameSceneFixture.h"

#include <string>
#include <vector>

namespace {

bool HasMesh(const SceneObject& o) { return o.GetComponent<MeshRenderer>() != nullptr; }

// Every object of `scene` that should have a look and has none, as "name: what is missing".
std::vector<std::string> Undressed(const Scene& scene) {
    std::vector<std::string> missing;
    auto lacks = [&](const SceneObject& o, const char* what) {
        missing.push_back(o.Name() + ": " + what);
    };
    for (const auto& owned : scene.Objects()) {
        const SceneObject& o = *owned;
        if (o.IsDestroyed()) continue;
        if (o.GetComponent<ParticleEffect>() && !o.GetComponent<ParticleLook>())
            lacks(o, "an effect without a particle look");
        if (o.GetComponent<Collider>() && !HasMesh(o)) lacks(o, "a collider without a mesh");
        if (o.GetComponent<Thrower>() || o.GetComponent<Spectator>()) {
            if (!HasMesh(o)) lacks(o, "a figure without a mesh");
            for (const Transform* part : o.GetTransform().Children()) {
                const SceneObject& p = part->GetObject();
                if (!HasMesh(p) && !p.GetComponent<ParticleLook>())
                    lacks(p, "a figure's bare part");
            }
        }
        if (const Stage* stage = o.GetComponent<Stage>()) {
            if (!stage->_goal || !HasMesh(*stage->_goal)) lacks(o, "a goal without a mesh");
            const GroundLook* field = o.GetComponent<GroundLook>();
            if (!field || !field->Def().start || !field->Def().goal)
                lacks(o, "no field with its start and goal");
            else if (!HasMesh(*field->Def().start))
                lacks(o, "a start marker without a mesh");
        }
    }
    return missing;
}

template <class T>
size_t CountOf(const Scene& scene) {
    size_t n = 0;
    for (const auto& o : scene.Objects())
        for (const auto& c : o->Components()) n += dynamic_cast<const T*>(c.get()) ? 1 : 0;
    return n;
}

bool BurstShowing(const Scene& scene) {
    for (const auto& o : scene.Objects())
        if (o->Name() == "ObstructionBurst" && o->ActiveInHierarchy()) return true;
    return false;
}

// The game scene with looks on, as the window builds it.
class Look : public GameSceneTest {
protected:
    Look() : GameSceneTest([this](PrefsStore&) { GameLook::Enable(scene()); }) {}
};

TEST_F(Look, EveryDrawnObjectHasItsLookOnceAndCopiesGetTheirsAsTheyAppear) {
    GameLook::ApplyPending(scene());
    EXPECT_EQ(Undressed(scene()), std::vector<std::string>{});
    int fields = 0;
    for (const auto& o : scene().Objects())
        if (o->ActiveInHierarchy())
            if (const GroundLook* g = o->GetComponent<GroundLook>()) {
                ++fields;
                EXPECT_EQ(g->Def().stripeSpacing, 10 * GameSceneLayout::UNITS_PER_METRE);
            }
    EXPECT_EQ(fields, 1);
    // Applied once: the next drawing adds nothing.
    const size_t meshes = CountOf<MeshRenderer>(scene());
    GameLook::ApplyPending(scene());
    EXPECT_EQ(CountOf<MeshRenderer>(scene()), meshes);

    Throw(200); // full speed: through the obstructions on the centre line
    bool burst = false;
    for (int i = 0; i < 1200 && !burst; ++i) {
        Step();
        GameLook::ApplyPending(scene());
        burst = BurstShowing(scene());
        if (i % 60 == 0) {
            ASSERT_EQ(Undressed(scene()), std::vector<std::string>{}) << "frame " << i;
        }
    }
    ASSERT_TRUE(burst) << "no obstruction burst in the flight";
    EXPECT_EQ(Undressed(scene()), std::vector<std::string>{});
}

TEST_F(Look, AnObjectBuiltWithoutALookIsFound) {
    scene().Spawn("BareProp", [](SceneObject& o) { o.AddComponent<BoxCollider>(); });
    scene().Spawn("BareEffect", [](SceneObject& o) { o.AddComponent<ParticleEffect>(); });
    GameLook::ApplyPending(scene());
    EXPECT_EQ(Undressed(scene()),
              (std::vector<std::string>{"BareProp: a collider without a mesh",
                                        "BareEffect: an effect without a particle look"}));
}

// Headless: looks are never turned on, so the recipes build none and queue none.
class HeadlessLook : public GameSceneTest {};

TEST_F(HeadlessLook, BuildsNoLookThroughAPlay) {
    EXPECT_FALSE(GameLook::Enabled(scene()));
    Throw(200);
    Step(300);
    GameLook::ApplyPending(scene());
    EXPECT_EQ(CountOf<MeshRenderer>(scene()), 0u);
    EXPECT_EQ(CountOf<ParticleLook>(scene()), 0u);
    EXPECT_EQ(CountOf<GroundLook>(scene()), 0u);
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
