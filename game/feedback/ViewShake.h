// The jolt of a break: every prop the weapon breaks kicks the drawn view, harder for bigger
// props, and the kick dies away within a quarter of a real second. Only the drawing moves
// (the camera's ViewOffset): the follow camera's pose, and so every play, stays as it was. A
// burst of breaks adds up to a cap, and only the first few of one frame count.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/SplitMix.h"
#include "engine/render/ViewOffset.h"

class GamePlayer;
class GameSequencer;
class SceneObject;

class ViewShake : public Component {
public:
    static constexpr float DURATION = 0.25f;     // real seconds from the last kick to rest
    static constexpr float MAX_AMPLITUDE = 0.9f; // world units, however many break at once
    static constexpr int KICKS_PER_FRAME = 3;

    // Set by the scene.
    Ref<ViewOffset> _view;         // on the main camera
    Ref<GameSequencer> _sequencer; // whose plays' breaks shake the view

    // A break of a prop whose colliders' bounds are `size` units across (the cube root of
    // their volume).
    void Kick(float size);
    // The kick's strength for a prop of `size`: a small wall a little, a big crate a lot.
    static float Strength(float size);

    // The shake's reach now, world units; 0 at rest.
    float Amplitude() const;

protected:
    void Update() override;

private:
    void FollowPlay();

    Ref<GamePlayer> _player;
    float _peak = 0;
    float _age = DURATION; // real seconds since the last kick
    int _kicksThisFrame = 0;
    SplitMix _random{0x5AA4E0F5ull}; // its own: the game's draws stay untouched
};
