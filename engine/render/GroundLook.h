// The look of a play field: a flat ground with a distance stripe every so many units from a
// start line, a goal line, and a wide plain field around it out to the horizon. The scene puts
// it on its ground object and tells it where the start and the goal are.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/Color.h"
#include "engine/render/SceneLooks.h"

class SceneObject;

struct GroundLookDef {
    // The field's top face: its centre in the object's axes and its width (x) and length (z)
    // in world units. The field is level; the object's rotation is not applied.
    Vec3 center{};
    float width = 100;
    float length = 100;
    // Runs on along +z without end from the near end of that length (an endless course).
    bool endless = false;
    // Distance stripes across the field, every `stripeSpacing` units from the start line.
    float stripeSpacing = 40;
    float stripeWidth = 0.6f;
    // The start and the goal lines sit at these objects' world z; a missing one is not drawn
    // and a missing start counts stripes from z = 0.
    Ref<SceneObject> start{};
    Ref<SceneObject> goal{};
    RenderColor grass = Rgb(0x7ccf4f);
    RenderColor grassAlt = Rgb(0x6cbf45); // every other band between stripes
    RenderColor stripe = Rgb(0xffffff, 0.85f);
    RenderColor goalColor = Rgb(0xff3b3b);
    RenderColor surround = Rgb(0x8fd3ff); // the land beyond the field, towards the horizon
};

class GroundLook : public Component {
public:
    explicit GroundLook(GroundLookDef def = {}) : _def(std::move(def)) {}

    const GroundLookDef& Def() const { return _def; }
    GroundLookDef& MutableDef() { return _def; }

protected:
    void Awake() override { scene_looks::Add(*this); }
    void OnDestroy() override { scene_looks::Remove(*this); }

private:
    GroundLookDef _def;
};
