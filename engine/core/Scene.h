// The scene: owns every scene object, runs their components' steps, completes destructions at
// the end of the frame and swaps in scenes loaded by name. Objects marked to survive scene
// changes move over. Each engine has one; managers are found in it by type.
#pragma once

#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Builds an object's components and children; the object's creation steps run after it returns,
// so the fields it sets are in place when they do.
using Recipe = std::function<void(SceneObject&)>;

// A template is an object built by a recipe (inactive unless asked otherwise). Instantiating
// runs the recipe again, so references inside the copy point to the copy's own objects and
// references the recipe takes from outside stay as they are.
struct Template {
    Ref<SceneObject> object;
    std::shared_ptr<const Recipe> recipe;
    explicit operator bool() const { return recipe != nullptr; }
};

class Engine;
class HandleTable;

// A world offset in doubles: shifts add up far beyond a float's reach.
struct DVec3 {
    double x = 0, y = 0, z = 0;
};

// Per-scene state an engine module keeps alongside the objects (the UI's list of canvases).
class SceneExtension {
public:
    virtual ~SceneExtension() = default;
};

class Scene {
public:
    // Made by its engine, whose clocks and handle table it uses.
    explicit Scene(Engine& engine);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& GetEngine() const { return *_engine; }
    HandleTable& Handles() const { return *_handles; }

    SceneObject& Spawn(std::string name, const Recipe& recipe = {}, Transform* parent = nullptr);
    Template MakeTemplate(std::string name, Recipe recipe, Transform* parent = nullptr,
                          bool active = false);
    // A fresh copy under `parent`, active exactly when the template object is active now.
    SceneObject& Instantiate(const Template& from, Transform* parent = nullptr);
    template <class T>
    T* Instantiate(const Template& from, Transform* parent = nullptr) {
        return Instantiate(from, parent).GetComponent<T>();
    }

    // Requested at once, completed at the end of the frame. Destroying an object takes its
    // children with it; destroying a component leaves its object.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);

    // The first component of type T on an active object, in creation order; null when none.
    template <class T>
    T* FindFirstActive() const {
        for (auto& o : _objects) {
            if (!o->ActiveInHierarchy()) continue;
            if (T* c = o->GetComponent<T>()) return c;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return _objects; }

    // Moves on at every change to what an object is beyond its pose: activation, parent, layer,
    // a destruction asked for, a collider's trigger flag. While it stays, a mirror of the scene
    // (the physics) need not look through its objects for such changes.
    uint64_t StructureVersion() const { return _structureVersion; }
    void NoteStructureChange() { ++_structureVersion; }

    // Scenes by name: the builder fills the scene when it loads.
    void RegisterScene(std::string name, std::function<void(Scene&)> builder);
    // Replaces the current scene at the end of this frame; an unknown name logs an error.
    void LoadScene(std::string name);
    // Loads at once; for start-up, outside a frame.
    void LoadSceneNow(const std::string& name);
    const std::string& Name() const { return _name; }
    void KeepOnSceneChange(SceneObject& object);

    Routines& GetRoutines() { return _routines; }

    // Far from the origin a float position is coarse, so the world can be moved back as a
    // whole: a requested shift is done by the engine at the end of the frame (ShiftOrigin moves
    // every root object; the engine's systems follow). A shift by whole multiples of a power of
    // two is exact. OriginOffset is what was taken off in all: a world position plus it is
    // where the point lies in the scene as built. A scene load starts again at no offset.
    void RequestOriginShift(Vec3 shift) { _pendingShift = shift; }
    std::optional<Vec3> TakeOriginShift();
    void ShiftOrigin(Vec3 shift);
    const DVec3& OriginOffset() const { return _originOffset; }

    // The scene's one T, made on first use; it outlives every object of the scene, so objects
    // may leave it from their destruction steps.
    template <class T>
    T& Extension() {
        for (auto& e : _extensions)
            if (auto* t = dynamic_cast<T*>(e.get())) return *t;
        return static_cast<T&>(*_extensions.emplace_back(std::make_unique<T>()));
    }
    // The scene's T when one was made; null otherwise.
    template <class T>
    const T* FindExtension() const {
        for (auto& e : _extensions)
            if (auto* t = dynamic_cast<const T*>(e.get())) return t;
        return nullptr;
    }

    // Frame phases, in the order the engine calls them.
    void RunFirstFrameSteps();
    void RunFrameSteps();
    void RunRoutines() { _routines.RunDue(); }
    void EndFrame();
    void SendPause(bool paused);

private:
    friend class SceneObject;

    SceneObject& Create(std::string name, Transform* parent);
    void BeginBuild() { ++_building; }
    void EndBuild();
    void OnComponentAdded(Component& c);
    void OnActivated(SceneObject& o);
    void OnDeactivated(SceneObject& o);
    void Wake(Component& c);
    void CompleteDestructions();
    // Scene changes and steps run on the engine's thread only.
    void AssertMainThread() const;

    Engine* _engine;
    HandleTable* _handles;
    std::vector<std::unique_ptr<SceneExtension>> _extensions; // first, so it goes last
    std::vector<std::unique_ptr<SceneObject>> _objects;       // creation order
    std::vector<Component*> _components;                      // creation order
    std::vector<Component*> _frameSteps; // started ones in creation order, less those known to
                                         // have no per-frame step
    std::vector<Component*> _toWake;     // added while a recipe was running
    std::vector<Component*> _toStart;
    std::vector<SceneObject*> _doomedObjects;
    std::vector<Component*> _doomedComponents;
    std::vector<std::pair<std::string, std::function<void(Scene&)>>> _builders;
    Routines _routines;
    std::string _name;
    std::string _pendingLoad;
    uint64_t _sequence = 0;
    uint64_t _componentSequence = 0;
    uint64_t _structureVersion = 0;
    int _building = 0;
    bool _loadRequested = false;
    std::optional<Vec3> _pendingShift;
    DVec3 _originOffset;
};
