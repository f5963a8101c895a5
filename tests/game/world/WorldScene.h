// A small world for these tests: a probe weapon that notes what it is told, burst templates,
// and the obstruction layouts the stage uses (one model, several pieces, two models).
#pragma once

#include "engine/fx/ParticleEffect.h"
#include "engine/physics/Layers.h"
#include "game/throw/ThrowedObectPart.h"
#include "game/throw/ThrowedObject.h"
#include "game/world/Obstruction.h"
#include "game/world/ObstructionFirm.h"
#include "tests/support/PhysicsTest.h"
#include "tests/support/Vec3Near.h"

#include <string>
#include <vector>

class ProbeWeapon : public ThrowedObject {
public:
    struct Report {
        Collider* child;
        Collider* other;
        Vec3 weaponPosition; // of the weapon's body at the report
    };
    std::vector<Report> reports;

    void ShowSpecialEffect() override {}
    void DoOnChildCollision(Collider& child, Collider& other) override {
        reports.push_back({&child, &other, GetTransform().Position()});
    }
};

class WorldScene : public PhysicsTest {
protected:
    WorldScene() {
        // Templates are active under an inactive holder, so copies run and originals sleep.
        templates = &Spawn("Templates");
        templates->SetActive(false);
        burst = MakeBurstTemplate("Burst");
        crashedLayer = Layers::NameToLayer("Crashed");
    }

    Template MakeBurstTemplate(std::string name) {
        return scene().MakeTemplate(
            std::move(name),
            [](SceneObject& o) {
                o.AddComponent<ParticleEffect>(ParticleEffectDef{.duration = 0.5f, .loop = false});
            },
            &templates->GetTransform(), true);
    }

    // A weapon body (no engine gravity, on "Weapon") with two 0.4-unit part cubes at x -0.3 and
    // +0.3, side by side across its flight.
    ProbeWeapon& SpawnWeapon(Vec3 at, Vec3 velocity) {
        SceneObject& root = Spawn("Weapon", [&](SceneObject& o) {
            o.SetLayer(Layers::NameToLayer("Weapon"));
            o.GetTransform().SetPosition(at);
            o.AddComponent<Rigidbody>(RigidbodyDef{.useGravity = false, .velocity = velocity});
            o.AddComponent<ProbeWeapon>();
        });
        for (float x : {-0.3f, 0.3f}) {
            Spawn(
                x < 0 ? "PartA" : "PartB",
                [&](SceneObject& p) {
                    p.SetLayer(root.Layer());
                    p.GetTransform().SetLocalPosition({x, 0, 0});
                    p.AddComponent<BoxCollider>(BoxColliderDef{.size = {0.4f, 0.4f, 0.4f}});
                    p.AddComponent<ThrowedObectPart>();
                },
                &root.GetTransform());
        }
        return *root.GetComponent<ProbeWeapon>();
    }
    static Collider& Part(ProbeWeapon& w, int i) {
        return *w.GetTransform().Children()[i]->GetObject().GetComponent<Collider>();
    }

    // A one-model obstruction at the origin: a 1-unit cube with the scene's body (gravity off)
    // and, when asked, extra piece cubes as children at z +1, +2.
    Obstruction& SpawnObstruction(int extraPieces = 0) {
        SceneObject& root = Spawn("Wall", [&](SceneObject& o) {
            o.AddComponent<Rigidbody>(RigidbodyDef{.useGravity = false});
            o.AddComponent<BoxCollider>();
            Obstruction& ob = o.AddComponent<Obstruction>();
            ob._explosionEff = burst;
            for (int i = 0; i < extraPieces; ++i) {
                o.GetScene().Spawn(
                    "Piece" + std::to_string(i + 1),
                    [&](SceneObject& p) {
                        p.GetTransform().SetLocalPosition({0, 0, float(i + 1)});
                        p.AddComponent<BoxCollider>();
                    },
                    &o.GetTransform());
            }
        });
        return *root.GetComponent<Obstruction>();
    }

    // A two-model obstruction at the origin: an intact 1-unit cube under "Normal", and two
    // pieces under "Crashed" (the first with its own body, at z 0 and +1).
    ObstructionFirm& SpawnFirm() {
        SceneObject& root = Spawn("Firm", [&](SceneObject& o) {
            Scene& s = o.GetScene();
            o.AddComponent<Rigidbody>(RigidbodyDef{.useGravity = false});
            ObstructionFirm& firm = o.AddComponent<ObstructionFirm>();
            firm._explosionEff = burst;
            firm._normalRoot = s.Spawn(
                "Normal", [](SceneObject& n) { n.AddComponent<BoxCollider>(); }, &o.GetTransform());
            SceneObject& crashed = s.Spawn("Crashed", {}, &o.GetTransform());
            firm._crashedRoot = crashed;
            s.Spawn(
                "Piece0",
                [](SceneObject& p) {
                    p.AddComponent<Rigidbody>(RigidbodyDef{.useGravity = false});
                    p.AddComponent<BoxCollider>(BoxColliderDef{.size = {1, 1, 0.5f}});
                },
                &crashed.GetTransform());
            s.Spawn(
                "Piece1",
                [](SceneObject& p) {
                    p.GetTransform().SetLocalPosition({0, 0, 1});
                    p.AddComponent<BoxCollider>(BoxColliderDef{.size = {1, 1, 0.5f}});
                },
                &crashed.GetTransform());
        });
        return *root.GetComponent<ObstructionFirm>();
    }

    // Steps until `done` holds, at most `frames` frames; false when it never did.
    template <class F>
    bool StepUntil(F done, int frames = 200) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    // The burst copies now under `parent` (the template's name is theirs).
    static std::vector<SceneObject*> Bursts(const SceneObject& parent) {
        std::vector<SceneObject*> out;
        for (Transform* c : parent.GetTransform().Children())
            if (c->GetObject().Name() == "Burst" && !c->GetObject().IsDestroyed())
                out.push_back(&c->GetObject());
        return out;
    }

    SceneObject* templates = nullptr;
    Template burst;
    int crashedLayer = -1;
};
