// A small throw scene for these tests: touch input from a script, the weapon holder with a
// chainsaw template, slow motion, and a thrower with a hand mount under a play root.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedTouchSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "game/throw/Chainsaw.h"
#include "game/throw/ThrowedObectPart.h"
#include "game/throw/Thrower.h"
#include "game/throw/TimeScaler.h"
#include "game/throw/Weapons.h"
#include "tests/support/SceneTest.h"

class ThrowScene : public SceneTest {
protected:
    ThrowScene()
        : input(Input::Install(engine)), touches(input.EmplaceSource<ScriptedTouchSource>(engine)) {
        // Templates hang under an inactive holder: they are active themselves, so their copies
        // run, while the originals stay asleep.
        templates = &Spawn("Templates");
        templates->SetActive(false);
    }

    // A one-shot effect template, for the chainsaw's contact effects.
    Template MakeEffectTemplate(std::string name) {
        return scene().MakeTemplate(
            std::move(name),
            [](SceneObject& o) {
                o.AddComponent<ParticleEffect>(ParticleEffectDef{.duration = 0.5f, .loop = false});
            },
            &templates->GetTransform(), true);
    }

    // A chainsaw: a kinematic root body, a tooth part and a body part (a 1 x 0.2 x 1 slab each,
    // side by side), trail, speed lines and one boost effect.
    static void BuildChainsaw(SceneObject& o, Template toothEff, Template bodyEff, bool kinematic) {
        Scene& s = o.GetScene();
        o.SetLayer(Layers::NameToLayer("Weapon"));
        RigidbodyDef body;
        body.isKinematic = kinematic;
        o.AddComponent<Rigidbody>(body);
        Chainsaw& saw = o.AddComponent<Chainsaw>();
        auto part = [&](const char* name, Vec3 at) -> Collider& {
            SceneObject& p = s.Spawn(
                name,
                [&](SceneObject& po) {
                    po.SetLayer(o.Layer());
                    po.GetTransform().SetLocalPosition(at);
                    po.AddComponent<BoxCollider>(
                        BoxColliderDef{.center = {}, .size = {1, 0.2f, 1}});
                    saw._parts.push_back(po.AddComponent<ThrowedObectPart>());
                },
                &o.GetTransform());
            return *p.GetComponent<Collider>();
        };
        saw._teeth.push_back(part("Teeth", {0.5f, 0, 0}));
        saw._normalCollisions.push_back(part("Body", {-0.5f, 0, 0}));
        auto effect = [&](const char* name, ParticleEffectDef def) {
            return Ref<ParticleEffect>(
                s.Spawn(name, {}, &o.GetTransform()).AddComponent<ParticleEffect>(def));
        };
        saw._trailEff = effect("Trail", {.playOnAwake = false});
        saw._concentratedLineworkEff = effect("SpeedLines", {});
        saw._boostEffs.push_back(effect("Boost", {.playOnAwake = false}));
        saw._collisionEffPref = toothEff;
        saw._collisionNormalEffPref = bodyEff;
        saw._collisionEffRotation = {0, 90, 0};
    }

    Template MakeChainsawTemplate() {
        Template tooth = MakeEffectTemplate("ToothSpark");
        Template body = MakeEffectTemplate("BodySpark");
        return scene().MakeTemplate(
            "Chainsaw", [=](SceneObject& o) { BuildChainsaw(o, tooth, body, true); },
            &templates->GetTransform(), true);
    }

    // Managers, then a play root holding the thrower with its hand mount and animator.
    // The managers and the play root come with the first thrower.
    Thrower& BuildThrower(bool minusRotation = false) {
        if (!play) {
            Template saw = MakeChainsawTemplate();
            Spawn("Weapons",
                  [&](SceneObject& o) { o.AddComponent<Weapons>()._weaponPrefs = {saw}; });
            Spawn("TimeScaler", [](SceneObject& o) { o.AddComponent<TimeScaler>(); });
            play = &Spawn("Play");
        }
        Thrower* thrower = nullptr;
        Spawn(
            "Thrower",
            [&](SceneObject& o) {
                AnimatorDef anim{.states = {{.name = "Idle", .loop = true},
                                            {.name = "Hold", .loop = true},
                                            {.name = "Swing"}}};
                Thrower& t = o.AddComponent<Thrower>();
                t._manAnimator = o.AddComponent<Animator>(anim);
                t._weaponPositionTf = o.GetScene().Spawn("Hand", {}, &o.GetTransform());
                t._weaponPositionTf->GetTransform().SetLocalPosition({0.8f, 1.2f, 0});
                t._tornadoEff = o.GetScene()
                                    .Spawn("Tornado", {}, &o.GetTransform())
                                    .AddComponent<ParticleEffect>();
                t._isMinusRotation = minusRotation;
                t.SetSpinSpeedByLevel(1);
                thrower = &t;
            },
            &play->GetTransform());
        return *thrower;
    }

    Input& input;
    ScriptedTouchSource& touches;
    SceneObject* templates = nullptr;
    SceneObject* play = nullptr;
};
