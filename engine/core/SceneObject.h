// A scene object: a name, an active flag, a physics layer, a transform and the components it
// owns. Objects are created, instantiated and destroyed through their Scene.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

class Scene;

// The component as a T, or null. Nothing derives from a final T, so only that very type is
// one: the type compare costs a fraction of a failed dynamic_cast, and most components looked
// at are not the one sought.
template <class T>
T* ComponentAs(Component* c) {
    if constexpr (std::is_final_v<T>)
        return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}

class SceneObject : public Handled {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject();

    Scene& GetScene() const { return *_scene; }
    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    int Layer() const { return _layer; }
    void SetLayer(int layer);

    bool ActiveSelf() const { return _activeSelf; }
    // Active and every ancestor active: only then do its components run.
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    // Activating wakes components that never ran and queues their first-frame step;
    // deactivating stops per-frame steps and the timed routines of the whole subtree.
    void SetActive(bool active);
    // Destruction was requested (here or on an ancestor); it completes at the end of the frame.
    bool IsDestroyed() const { return _destroyed; }
    // Rises with each object the scene creates: creation order, for lists kept outside it.
    uint64_t Sequence() const { return _sequence; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& c = *owned;
        Attach(std::move(owned));
        return c;
    }
    template <class T>
    T* GetComponent() const;
    // This object, then its ancestors.
    template <class T>
    T* GetComponentInParent() const;
    // This object, then its descendants depth first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    // Runs once when the destruction completes (bound subscriptions end this way). The key
    // returned takes it off again.
    uint64_t AddDestroyCallback(std::function<void()> callback);
    // Takes a callback off before it runs (its subscription ended first); a key that has run
    // or gone does nothing.
    void RemoveDestroyCallback(uint64_t key);
    // Callbacks waiting for the destruction.
    size_t DestroyCallbackCount() const { return _destroyCallbacks.size(); }

private:
    friend class Scene;
    friend class Transform;

    void Attach(std::unique_ptr<Component> component);
    void OnParentChanged();
    void RefreshActive(std::vector<SceneObject*>& activated,
                       std::vector<SceneObject*>& deactivated);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    Scene* _scene;
    std::string _name;
    Transform _transform{*this};
    // Before the components: a component's value going away ends the subscriptions bound here,
    // which take their callbacks off this list, so it must outlive them.
    std::vector<std::pair<uint64_t, std::function<void()>>> _destroyCallbacks;
    uint64_t _nextDestroyKey = 1;
    std::vector<std::unique_ptr<Component>> _components;
    uint64_t _sequence = 0; // creation order, for the type search
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroyed = false;
    bool _keepOnSceneChange = false;
    bool _gone = false; // its destruction is completing: about to be freed
};

template <class T>
T* SceneObject::GetComponent() const {
    for (auto& c : _components)
        if (auto* t = ComponentAs<T>(c.get()); t && !c->_destroyed) return t;
    return nullptr;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const Transform* t = &_transform; t; t = t->Parent())
        if (T* c = t->GetObject().GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive,
                                    bool firstOnly) const {
    if (!includeInactive && !_activeInHierarchy) return;
    for (auto& c : _components) {
        if (auto* t = ComponentAs<T>(c.get()); t && !c->_destroyed) {
            out.push_back(t);
            if (firstOnly) return;
        }
    }
    for (Transform* child : _transform.Children()) {
        child->GetObject().CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T>
T* Component::GetComponent() const {
    return _object->GetComponent<T>();
}
