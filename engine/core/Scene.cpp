/*
 * Drives the life of scene objects and their components from creation to release. Components added
 * during a build are queued and woken when the outermost build ends; waking queues them for their
 * first-frame step, and that step puts them on the per-frame list. Destroy only flags things and
 * queues them, so pointers stay usable until CompleteDestructions runs the destruction steps,
 * clears the raw pointer lists and then frees the owners. EndFrame does that first and then
 * carries out a requested scene load, which replaces the root objects not marked to be kept.
 */
#include "engine/core/Scene.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace {
// Lists a parent before its children, so destruction steps run from the top of a tree downwards.
void CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) {
    out.push_back(&root);
    for (Transform* child : root.GetTransform().Children()) CollectSubtree(child->GetObject(), out);
}
} // namespace

Scene::Scene(Engine& engine)
    : _engine(&engine), _handles(&engine.Handles()), _routines(engine.GetTime()) {}

Scene::~Scene() {
    // Everything ends the way a scene change ends it: destruction steps, bound subscriptions.
    std::vector<SceneObject*> roots;
    for (auto& o : _objects)
        if (!o->_transform.Parent()) roots.push_back(o.get());
    // Roots are enough, as Destroy flags the whole subtree below each one.
    for (SceneObject* o : roots) Destroy(*o);
    CompleteDestructions();
}

void Scene::AssertMainThread() const {
    SF_ASSERT(_engine->IsMainThread(), "the scene is changed and stepped on its engine's thread");
}

SceneObject& Scene::Create(std::string name, Transform* parent) {
    AssertMainThread();
    auto owned = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& o = *owned;
    o._sequence = ++_sequence;
    _objects.push_back(std::move(owned));
    if (parent) {
        SF_ASSERT(!parent->GetObject().IsDestroyed(), "spawning under a destroyed object");
        o._transform._parent = parent;
        parent->_children.push_back(&o._transform);
        // An object made under an inactive parent starts inactive in the hierarchy, so its
        // components stay asleep until OnActivated reaches them.
        o._activeInHierarchy = parent->GetObject().ActiveInHierarchy();
    }
    return o;
}

SceneObject& Scene::Spawn(std::string name, const Recipe& recipe, Transform* parent) {
    BeginBuild();
    SceneObject& o = Create(std::move(name), parent);
    if (recipe) recipe(o);
    EndBuild();
    return o;
}

Template Scene::MakeTemplate(std::string name, Recipe recipe, Transform* parent, bool active) {
    BeginBuild();
    SceneObject& o = Create(std::move(name), parent);
    if (recipe) recipe(o);
    // Set before EndBuild, which skips components of inactive objects; an inactive template
    // therefore gets no creation step for what its recipe added.
    o.SetActive(active);
    EndBuild();
    return {Ref<SceneObject>(o), std::make_shared<const Recipe>(std::move(recipe))};
}

SceneObject& Scene::Instantiate(const Template& from, Transform* parent) {
    SF_ASSERT(from.recipe, "instantiating an empty template");
    SceneObject* original = from.object.Get();
    BeginBuild();
    SceneObject& o = Create(original ? original->Name() : std::string("Template"), parent);
    if (*from.recipe) (*from.recipe)(o);
    // When the template object no longer exists the copy is still built from the recipe, but under
    // a fallback name and inactive.
    o.SetActive(original && original->ActiveSelf());
    EndBuild();
    return o;
}

void Scene::EndBuild() {
    SF_ASSERT(_building > 0, "unbalanced build");
    // Builds nest: if a recipe spawns a child, the count goes from 2 to 1 when the child is done
    // and nothing wakes, then from 1 to 0 and both wake, parent and child fully built.
    if (--_building > 0) return;
    std::vector<Component*> pending;
    pending.swap(_toWake);
    for (Component* c : pending) {
        // An earlier Awake in this loop may have destroyed, woken or deactivated a later
        // component. Those on inactive objects drop out of the queue here and wake through
        // OnActivated.
        if (c->_destroyed || c->_awoken || !c->_object->ActiveInHierarchy()) continue;
        Wake(*c);
    }
}

void Scene::OnComponentAdded(Component& c) {
    c._sequence = ++_componentSequence;
    _components.push_back(&c);
    if (_building > 0)
        _toWake.push_back(&c);
    else if (c._object->ActiveInHierarchy())
        Wake(c);
}

void Scene::Wake(Component& c) {
    // Set before Awake runs, so that an activation triggered from inside it does not wake the
    // component a second time.
    c._awoken = true;
    c.Awake();
    // Awake may have destroyed the component, or switched its object off and on, in which case
    // OnActivated has queued it already.
    if (!c._started && !c._startQueued && !c._destroyed) {
        c._startQueued = true;
        _toStart.push_back(&c);
    }
}

void Scene::OnActivated(SceneObject& o) {
    // A copy of the component list: a creation step may add components.
    std::vector<Component*> components;
    for (auto& c : o._components) components.push_back(c.get());
    bool building = _building > 0;
    for (Component* c : components) {
        if (c->_destroyed || !o.ActiveInHierarchy()) continue;
        if (!c->_awoken) {
            // Components of an object still being built wake when its recipe is done.
            if (!building || std::find(_toWake.begin(), _toWake.end(), c) == _toWake.end())
                Wake(*c);
        } else if (!c->_started && !c->_startQueued) {
            // Reached when the object was inactive as its first-frame step came up:
            // RunFirstFrameSteps dropped the component from the queue, and activation puts it
            // back.
            c->_startQueued = true;
            _toStart.push_back(c);
        }
    }
}

void Scene::OnDeactivated(SceneObject& o) {
    for (auto& c : o._components) _routines.StopOwnedBy(*c);
}

void Scene::Destroy(SceneObject& object) {
    AssertMainThread();
    if (object._destroyed) return;
    NoteStructureChange();
    std::vector<SceneObject*> subtree;
    CollectSubtree(object, subtree);
    for (SceneObject* o : subtree) {
        o->_destroyed = true;
        for (auto& c : o->_components) c->_destroyed = true;
    }
    // Only the top object is queued; CompleteDestructions collects the subtree again, so the child
    // links have to stay intact until then.
    _doomedObjects.push_back(&object);
}

void Scene::Destroy(Component& component) {
    AssertMainThread();
    if (component._destroyed) return;
    NoteStructureChange();
    component._destroyed = true;
    _doomedComponents.push_back(&component);
}

void Scene::RunFirstFrameSteps() {
    AssertMainThread();
    // First-frame steps may activate or create more objects; those start in this same phase.
    while (!_toStart.empty()) {
        std::vector<Component*> batch;
        batch.swap(_toStart);
        for (Component* c : batch) {
            // Cleared before the checks, so a component skipped for being inactive can be queued
            // again on activation.
            c->_startQueued = false;
            if (c->_destroyed || c->_started || !c->_object->ActiveInHierarchy()) continue;
            c->_started = true;
            // Per-frame steps run in creation order, over started components only: templates
            // and other inactive objects never cost a frame step.
            _frameSteps.insert(std::upper_bound(_frameSteps.begin(), _frameSteps.end(), c,
                                                [](const Component* a, const Component* b) {
                                                    return a->_sequence < b->_sequence;
                                                }),
                               c);
            c->Start();
        }
    }
}

void Scene::RunFrameSteps() {
    AssertMainThread();
    // Components added during this phase have not had their first-frame step: they wait.
    size_t count = _frameSteps.size();
    bool dropped = false;
    for (size_t i = 0; i < count; ++i) {
        Component* c = _frameSteps[i];
        // Inactive components keep their place in the list and are passed over until their object
        // is active again.
        if (c->_started && !c->_destroyed && c->_object->_activeInHierarchy) {
            c->Update();
            dropped |= c->_noFrameStep;
        }
    }
    // Most components have no per-frame step; once the base step has run they leave the list.
    if (dropped) std::erase_if(_frameSteps, [](const Component* c) { return c->_noFrameStep; });
}

void Scene::SendPause(bool paused) {
    AssertMainThread();
    // Walked by index up to a fixed count, because a handler may add components and reallocate the
    // list; those added are not told of this change.
    size_t count = _components.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = _components[i];
        if (c->_awoken && !c->_destroyed && c->_object->_activeInHierarchy)
            c->OnApplicationPause(paused);
    }
}

void Scene::CompleteDestructions() {
    // Destruction steps may destroy more, and those requests land in the emptied queues, so passes
    // repeat until both stay empty.
    while (!_doomedObjects.empty() || !_doomedComponents.empty()) {
        std::vector<Component*> components;
        components.swap(_doomedComponents);
        std::vector<SceneObject*> roots;
        roots.swap(_doomedObjects);

        // Marks on the objects themselves, not a set: the sweeps below test every component of
        // the scene, and a whole stage goes at once.
        for (Component* c : components) {
            if (c->_object->_destroyed) continue; // goes with its object below
            if (c->_awoken) c->OnDestroy();
            _routines.DropOwnedBy(*c);
            c->_gone = true;
        }
        std::vector<SceneObject*> objects;
        for (SceneObject* root : roots) CollectSubtree(*root, objects);
        // Destruction steps of the whole batch run before any of its callbacks and before memory
        // is freed, so a step can still reach the other objects in the batch.
        for (SceneObject* o : objects)
            for (auto& c : o->_components)
                if (c->_awoken) c->OnDestroy();
        for (SceneObject* o : objects) {
            auto callbacks = std::move(o->_destroyCallbacks); // a callback may add another
            o->_destroyCallbacks.clear();
            for (auto& [key, callback] : callbacks) callback();
            for (auto& c : o->_components) {
                _routines.DropOwnedBy(*c);
                c->_gone = true;
            }
            o->_gone = true;
        }
        // Takes each root out of its parent's child list, which would otherwise keep a pointer to
        // a freed object if the parent survives.
        for (SceneObject* root : roots) root->_transform.Detach();

        auto isGone = [](const Component* c) { return c->_gone; };
        // These lists hold raw pointers and the test reads the component itself, so they are
        // cleared before the owning lists below free anything.
        std::erase_if(_components, isGone);
        std::erase_if(_frameSteps, isGone);
        std::erase_if(_toStart, isGone);
        std::erase_if(_toWake, isGone);
        for (Component* c : components) {
            // Not marked when its object was itself destroyed during this pass; the component then
            // goes with that object in the next one.
            if (!c->_gone) continue;
            std::erase_if(c->_object->_components, [&](auto& owned) { return owned.get() == c; });
        }
        std::erase_if(_objects, [](auto& o) { return o->_gone; });
    }
}

void Scene::EndFrame() {
    CompleteDestructions();
    if (_loadRequested) {
        // Cleared before loading, so a LoadScene call made by the builder stays pending for the
        // next EndFrame.
        _loadRequested = false;
        LoadSceneNow(_pendingLoad);
    }
}

// Names are not checked for duplicates; LoadSceneNow takes the first match, so the earliest
// registration wins.
void Scene::RegisterScene(std::string name, std::function<void(Scene&)> builder) {
    _builders.emplace_back(std::move(name), std::move(builder));
}

void Scene::LoadScene(std::string name) {
    AssertMainThread();
    // A later request in the same frame replaces an earlier one, and the name is looked up only
    // when the load happens.
    _pendingLoad = std::move(name);
    _loadRequested = true;
}

void Scene::LoadSceneNow(const std::string& name) {
    AssertMainThread();
    auto it =
        std::find_if(_builders.begin(), _builders.end(), [&](auto& b) { return b.first == name; });
    if (it == _builders.end()) {
        Log::Error("LoadScene: no scene named \"" + name + "\"");
        // Returns before anything is destroyed, so an unknown name leaves the current scene as it
        // was.
        return;
    }
    std::vector<SceneObject*> leaving;
    for (auto& o : _objects)
        if (!o->_transform.Parent() && !o->_keepOnSceneChange) leaving.push_back(o.get());
    for (SceneObject* o : leaving) Destroy(*o);
    // The old objects are released before the builder runs, so its searches cannot find them.
    CompleteDestructions();
    _pendingShift.reset();
    _originOffset = {};
    _name = name;
    auto builder = it->second; // a builder may register more scenes
    builder(*this);
}

std::optional<Vec3> Scene::TakeOriginShift() {
    std::optional<Vec3> shift;
    // Swapping empties the request, so each one is handed out once.
    shift.swap(_pendingShift);
    return shift;
}

void Scene::ShiftOrigin(Vec3 shift) {
    for (auto& o : _objects) {
        if (o->_gone || o->_transform.Parent()) continue;
        Transform& t = o->_transform;
        // Only roots are moved, as children follow their parent. A root at x = 5000 shifted by
        // -4096 lands at 904 while the offset grows to 4096, and 904 + 4096 gives back 5000.
        t.SetPosition(t.Position() + shift);
    }
    _originOffset.x -= shift.x;
    _originOffset.y -= shift.y;
    _originOffset.z -= shift.z;
}

void Scene::KeepOnSceneChange(SceneObject& object) {
    // The mark goes on the root because LoadSceneNow looks at roots only; marking a child
    // therefore keeps its whole tree.
    object.GetTransform().Root().GetObject()._keepOnSceneChange = true;
}
