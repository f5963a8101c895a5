// The physics test context: a scene test whose frames are exactly one physics step each, box
// spawning helpers and a recorder of contact notices.
#pragma once

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/SceneTest.h"

#include <memory>
#include <string>
#include <vector>

// Turns contact callbacks into text notes that a test can compare. Record adds a component to an
// object, and its enter callbacks append to the log held by the fixture, so notes from several
// objects interleave in callback order. The log is shared by pointer, so a component can still
// write to it whichever of the two is destroyed first.
struct ContactNote {
    std::string line; // "<label>.Collision(<other object>)" or "<label>.Trigger(<other object>)"
    Collider* other = nullptr;
    Rigidbody* otherBody = nullptr;
    SceneObject* otherObject = nullptr;
    std::vector<ContactPoint> contacts;
};

struct ContactLog {
    std::vector<ContactNote> notes;
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (auto& n : notes) out.push_back(n.line);
        return out;
    }
};

class ContactRecorder : public Component {
public:
    ContactRecorder(std::shared_ptr<ContactLog> log, std::string label)
        : _log(std::move(log)), _label(std::move(label)) {}

protected:
    void OnCollisionEnter(const Collision& c) override {
        // The line and the contact points are copies, while the three pointers are borrowed: once
        // the other object may be gone, compare the text only.
        _log->notes.push_back({_label + ".Collision(" + c.collider->GetObject().Name() + ")",
                               c.collider, c.rigidbody, c.object, c.contacts});
    }
    void OnTriggerEnter(Collider& other) override {
        // Only the line and the collider are filled in; the body and object stay null and the
        // contacts empty.
        _log->notes.push_back({_label + ".Trigger(" + other.GetObject().Name() + ")", &other});
    }

private:
    std::shared_ptr<ContactLog> _log;
    std::string _label;
};

inline EngineConfig OneStepPerFrame() {
    EngineConfig config;
    // At 0.02 s a frame, Step(50) covers one simulated second.
    config.frameDelta = 0.02; // the default physics step
    return config;
}

class PhysicsTest : public SceneTest {
protected:
    PhysicsTest() : SceneTest(OneStepPerFrame()) {}

    // A box at `position`; with a body when `body` is given.
    SceneObject& SpawnBox(const std::string& name, Vec3 position, BoxColliderDef box = {},
                          const RigidbodyDef* body = nullptr, Transform* parent = nullptr) {
        return Spawn(
            name,
            [&](SceneObject& o) {
                // Position and body come first, so the collider is added to an object already in
                // its final setup.
                o.GetTransform().SetPosition(position);
                if (body) o.AddComponent<Rigidbody>(*body);
                o.AddComponent<BoxCollider>(box);
            },
            parent);
    }
    SceneObject& SpawnGround(const std::string& name = "Ground") {
        // A box 1 high centred at y = -0.5 has its top face at y = 0, so heights in tests are
        // measured from zero.
        return SpawnBox(name, {0, -0.5f, 0}, {.size = {40, 1, 40}});
    }
    void Record(SceneObject& o, const std::string& label) {
        o.AddComponent<ContactRecorder>(contacts, label);
    }

    std::shared_ptr<ContactLog> contacts = std::make_shared<ContactLog>();
};
