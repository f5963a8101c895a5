// The game's look in the window: each recipe names the look of the object it builds, and the
// window applies it once, before the object's first drawing (a fan's shirt and a floating
// prop's balloons are picked from where the course puts it). Headless runs never turn looks
// on, so naming one costs a check and builds nothing.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"

#include <functional>
#include <utility>

class RenderAssets;

class GameLook {
public:
    // The stripe textures of the progress bars, the coin sprite ("coins" 0 and the default
    // sheet's 0) and the rewarded offer's video icon ("video_icon").
    static void AddArtwork(RenderAssets& assets);

    // Objects built in `scene` from now on get their looks: call it before the scene is built.
    static void Enable(Scene& scene);
    static bool Enabled(const Scene& scene);
    // `look(object)` runs before `object` is next drawn; nothing when looks are off.
    template <class F>
    static void Give(SceneObject& object, F&& look) {
        if (Enabled(object.GetScene())) Queue(object, std::forward<F>(look));
    }
    // Dresses the objects given a look since the last call, in the order they were given
    // theirs; objects destroyed meanwhile are skipped. Run before each drawing.
    static void ApplyPending(Scene& scene);

private:
    static void Queue(SceneObject& object, std::function<void(SceneObject&)> look);
};

// The looks, one per kind of object the game scene builds; sizes in the object's axes.
namespace Looks {
// The chainsaw: an orange motor with a black handle, a steel bar and its chain of teeth.
void SawEngine(SceneObject& o);
void SawHandle(SceneObject& o);
void SawBar(SceneObject& o);
// A row of teeth along the bar: `side` +1 for the top row, -1 for the bottom one.
void SawTeeth(SceneObject& o, float side);
void SawTip(SceneObject& o);

// The thrower, a round-limbed toy figure: legs and shadow on its root, and its body, head and
// arms (both reaching for the grip, in the arms' axes) on the parts that move.
void ThrowerLegs(SceneObject& man);
void ThrowerBody(SceneObject& body);
void ThrowerHead(SceneObject& head);
void ThrowerArms(SceneObject& arms, Vec3 grip);
// A fan of the crowd, its shirt and size picked from where it stands; `arms` is its waving part.
void Fan(SceneObject& fan, const Ref<SceneObject>& arms);

// Props: brick walls and block towers (a piece each, coloured by its place in the prop),
// crates and striped barriers (the intact model and its pieces), balloons over floating ones.
enum class PropPaint { Bricks, Blocks, Crate, Barrier };
void PropPiece(SceneObject& o, PropPaint paint, int index, Vec3 size, Vec3 center);
// The intact crate or barrier.
void PropModel(SceneObject& o, PropPaint paint, Vec3 size, Vec3 center);
// Hung over the prop's colliders as they are when it is first drawn.
void Balloons(SceneObject& prop);

// The course: trees along a ground tile whose top face is `top` (`size` the tile's box), the
// goal arch, the start pad, and the endless field on the stage with its start and goal lines.
void GroundTrees(SceneObject& ground, Vec3 size, Vec3 top);
void GoalArch(SceneObject& goal);
void StartPad(SceneObject& start);
void CourseField(SceneObject& stage, const Ref<SceneObject>& start, const Ref<SceneObject>& goal);
// The best throw's flag: a pole with a pennant, its foot at the object's origin.
void BestFlag(SceneObject& flag);
// The speed ring's segments round the thrower's feet, handed to the object's SpeedRing.
void SpeedRing(SceneObject& ring);
} // namespace Looks
