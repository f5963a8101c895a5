// The endless course of one play, made as the weapon flies: ground tiles, standing props and
// spectators are placed in fixed stretches ahead of the followed target and the camera, and
// dropped once neither needs them, so a frame costs the same at 10 m and at 10,000 km.
//
// Standing props meet low flights: each stretch of the course is laid out from the course seed
// and its own index alone, so the same seed gives the same props wherever a flight goes. An
// upgraded throw climbs hundreds of metres, far above them, so floating props meet it in the
// air: one every so many seconds of flight (spaced by time, hence by the weapon's speed), put
// where the weapon's own gravity, drag and boost will carry it half a second later, give or
// take a seeded offset, so most are met and some are missed. Their order, kinds and offsets
// come from the seed; their places follow the flight, so the same seed and the same touches
// give the same course. Broken pieces go with the stretch or floating prop they came from.
//
// The weapon's body is continuous (engine/physics): its parts are swept between steps, so it
// meets props and the ground at any speed. Once the target is 2^16 units out, the course asks
// the scene to move the world back by whole steps of that size (Scene::RequestOriginShift), so
// positions keep steps of under 2 cm at any distance; pieces stay indexed along the course as
// built (world z plus the scene's origin offset), so the same seed lays the same course.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class PlayTimes;
class TargetFollowCamera;

class Course : public Component {
public:
    // World units along the course (z) of one stretch of props, and of one ground tile.
    static constexpr float STRETCH = 160;
    static constexpr float TILE = 2048;

    // Set by the scene.
    Template _groundTile;               // a Ground box TILE long, its top at y = 0, centred
    std::vector<Template> _groundProps; // obstructions standing on the ground, root at its foot
    std::vector<Template> _airProps;    // obstructions that float
    std::vector<Template> _spectators;
    Ref<TargetFollowCamera> _followCamera; // its target and camera; found by type when unset
    Ref<PlayTimes> _playTimes;             // the play count the seed comes from
    std::optional<uint32_t> _seed;         // a fixed seed instead of one from the play count

    // The seed of this course, fixed at the first frame.
    uint32_t Seed() const { return _courseSeed; }
    // Obstructions broken in this play, those already dropped included.
    int BrokenCount() const;
    // Obstructions of either kind under `root` (itself included) that have broken.
    static int CountBroken(const SceneObject& root);
    // What is in place now, for the curious: stretches, tiles and floating props.
    size_t LiveStretches() const { return _stretches.size(); }
    size_t LiveTiles() const { return _tiles.size(); }
    size_t LiveAirProps() const { return _air.size(); }
    // Stretches and tiles built so far in this play, dropped ones included.
    uint64_t PiecesBuilt() const { return _built; }

protected:
    void Start() override;
    void Update() override;

private:
    struct Span {
        double from, to; // world z
    };
    struct AirProp {
        Ref<SceneObject> object;
        double z; // where it was placed, along the course; its pieces fly off
    };

    void Keep(std::vector<Span> spans);
    void SpawnStretch(int64_t index);
    void SpawnTile(int64_t index);
    void Drop(SceneObject* object);
    void UpdateAir(const SceneObject& target, double viewerZ, double shifted);
    void SpawnAirProp(Vec3 at);

    uint32_t _courseSeed = 0;
    uint64_t _airDraws = 0; // floating props placed so far: the seed's stream position
    float _flightTime = 0;  // scaled seconds of flight, for the floating props' spacing
    float _nextAirTime = 0;
    int _droppedBroken = 0;
    std::optional<double> _lastViewer; // the camera's z along the course at the last frame
    uint64_t _built = 0;
    std::map<int64_t, Ref<SceneObject>> _stretches;
    std::map<int64_t, Ref<SceneObject>> _tiles;
    std::vector<AirProp> _air;
};
