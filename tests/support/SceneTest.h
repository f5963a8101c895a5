// The scene test context: an engine on a simulated clock, spawning, stepping N frames, a
// captured log, and a recorder component that notes its lifecycle steps in order.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Shared, ordered notes of steps: "<label>.<Step>".
struct StepLog {
    std::vector<std::string> lines;
    void Note(const std::string& label, const char* step) { lines.push_back(label + "." + step); }
};

class Recorder : public Component {
public:
    Recorder(std::shared_ptr<StepLog> log, std::string label)
        : _log(std::move(log)), _label(std::move(label)) {}

protected:
    void Awake() override { _log->Note(_label, "Awake"); }
    void Start() override { _log->Note(_label, "Start"); }
    void Update() override { _log->Note(_label, "Update"); }
    void OnApplicationPause(bool paused) override {
        _log->Note(_label, paused ? "Pause(true)" : "Pause(false)");
    }
    void OnDestroy() override { _log->Note(_label, "OnDestroy"); }

private:
    std::shared_ptr<StepLog> _log;
    std::string _label;
};

class SceneTest : public ::testing::Test {
protected:
    explicit SceneTest(EngineConfig config = {}) : engine(config) {}

    Scene& scene() { return engine.GetScene(); }
    SceneObject& Spawn(std::string name, const Recipe& recipe = {}, Transform* parent = nullptr) {
        return scene().Spawn(std::move(name), recipe, parent);
    }
    // An object with one Recorder labelled `name`.
    SceneObject& SpawnRecorded(const std::string& name, Transform* parent = nullptr) {
        return Spawn(
            name, [&](SceneObject& o) { o.AddComponent<Recorder>(steps, name); }, parent);
    }
    void Step(int frames = 1) { engine.RunFrames(frames); }

    CaptureLog log;
    Engine engine;
    std::shared_ptr<StepLog> steps = std::make_shared<StepLog>();
};
