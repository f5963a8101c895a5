// The base of every scene component: the steps the engine runs on it, its timed routines and
// its delayed calls by name. A component lives on one scene object, which owns it.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Engine;
class Scene;
class SceneObject;
class Screen;
class Time;
class Transform;
class Collider;
struct Collision;

class Component : public Handled {
public:
    virtual ~Component() = default;

    SceneObject& GetObject() const { return *_object; }
    Transform& GetTransform() const;
    // The object's scene and its engine, with the engine's clocks and screen.
    Scene& GetScene() const;
    Engine& GetEngine() const;
    Time& GetTime() const;
    Screen& GetScreen() const;
    template <class T>
    T* GetComponent() const;
    // The class name without namespaces, as the log lines spell it.
    std::string TypeName() const;
    // Destruction was requested; it completes at the end of the frame.
    bool IsDestroyed() const { return _destroyed; }

    // Runs the routine's first step now, the rest from the frame loop; ends with this component.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Calls the method registered under `name` after `delaySeconds` of scaled game time.
    // An unregistered name logs an error and schedules nothing.
    void Invoke(std::string_view name, float delaySeconds);
    void CancelInvoke(std::string_view name);

protected:
    Component() = default;

    // Names this component answers to for Invoke; register them in the constructor.
    void RegisterMethod(std::string name, std::function<void()> method);

    // The steps. Creation runs when the object is created or first activated; first frame once,
    // before the first per-frame step; pause with true when the app goes to the background.
    virtual void Awake() {}
    virtual void Start() {}
    // The base does nothing and marks the component as having no per-frame step, so that the
    // scene stops calling it; an override must not call it.
    virtual void Update();
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnDestroy() {}

private:
    friend class Scene;
    friend class SceneObject;
    friend struct ComponentSteps;

    struct NamedMethod {
        std::string name;
        std::function<void()> method;
    };

    SceneObject* _object = nullptr;
    std::vector<NamedMethod> _methods;
    uint64_t _sequence = 0; // creation order in its scene
    bool _awoken = false;
    bool _started = false;
    bool _startQueued = false;
    bool _destroyed = false;
    bool _gone = false;        // its destruction is completing: about to be freed
    bool _noFrameStep = false; // its type keeps the base per-frame step
};

// Lets engine modules outside the scene (physics contacts, the app's pause notice) run steps.
struct ComponentSteps {
    static void CollisionEnter(Component& c, const Collision& collision) {
        c.OnCollisionEnter(collision);
    }
    static void TriggerEnter(Component& c, Collider& other) { c.OnTriggerEnter(other); }
    static void CallMethod(Component& c, size_t index) {
        auto method = c._methods[index].method; // the call may register more names
        method();
    }
};
