/*
 * Keeps a scene object's components, layer, active state and destroy callbacks, and tells its
 * scene what changed. SetActive and a re-parenting Transform both go through OnParentChanged,
 * which refreshes the cached hierarchy flag down the subtree and then notifies the scene. Destroy
 * callbacks are stored and dropped here, not run.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Scene.h"

#include <algorithm>

SceneObject::SceneObject(Scene& scene, std::string name)
    : Handled(scene.Handles()), _scene(&scene), _name(std::move(name)) {}

// The scene deletes a destroyed subtree as a whole after unlinking its root, so an object
// never reaches into its (also dying) parent or children here.
SceneObject::~SceneObject() = default;

void SceneObject::Attach(std::unique_ptr<Component> component) {
    // The owner and handles are set before OnComponentAdded, so the scene receives a component
    // that can already reach its object.
    component->_object = this;
    component->Bind(_scene->Handles());
    Component& c = *component;
    _components.push_back(std::move(component));
    _scene->OnComponentAdded(c);
}

void SceneObject::SetLayer(int layer) {
    if (layer == _layer) return;
    _layer = layer;
    _scene->NoteStructureChange();
}

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    OnParentChanged();
}

void SceneObject::OnParentChanged() {
    std::vector<SceneObject*> activated, deactivated;
    RefreshActive(activated, deactivated);
    // Notified only after the walk, so nothing the scene does in response can alter a child list
    // being iterated.
    for (SceneObject* o : deactivated) _scene->OnDeactivated(*o);
    for (SceneObject* o : activated) _scene->OnActivated(*o);
}

void SceneObject::RefreshActive(std::vector<SceneObject*>& activated,
                                std::vector<SceneObject*>& deactivated) {
    const Transform* parent = _transform.Parent();
    // Reads the parent's cached flag, so a parent must store its own before recursing: an active
    // child under a parent just switched off gets false.
    bool now = _activeSelf && (!parent || parent->GetObject()._activeInHierarchy);
    if (now == _activeInHierarchy) return; // the subtree below follows this object
    _activeInHierarchy = now;
    _scene->NoteStructureChange();
    (now ? activated : deactivated).push_back(this);
    for (Transform* child : _transform.Children())
        child->GetObject().RefreshActive(activated, deactivated);
}

uint64_t SceneObject::AddDestroyCallback(std::function<void()> callback) {
    // Keys count up and are not reused, so a stale key matches no later callback.
    const uint64_t key = _nextDestroyKey++;
    _destroyCallbacks.emplace_back(key, std::move(callback));
    return key;
}

void SceneObject::RemoveDestroyCallback(uint64_t key) {
    auto it = std::find_if(_destroyCallbacks.begin(), _destroyCallbacks.end(),
                           [key](const auto& entry) { return entry.first == key; });
    if (it == _destroyCallbacks.end()) return;
    auto dropped = std::move(it->second); // its captures go after the list is whole again
    _destroyCallbacks.erase(it);
}
