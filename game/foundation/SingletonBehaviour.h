// The base of every scene-wide manager: one live instance per concrete type in a scene, found
// lazily in it through Instance, and a duplicate that removes its own scene object.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeName.h"

#include <string>
#include <type_traits>
#include <typeindex>

namespace singleton_detail {
void WarnMissing(const std::string& typeName);
void ReportDuplicate(const std::string& typeName, const std::string& holderName);
// The scene's remembered instance of a manager type; it outlives scene changes with the scene.
Ref<Component>& Remembered(Scene& scene, std::type_index type);
} // namespace singleton_detail

template <class T>
class SingletonBehaviour : public Component {
public:
    // The scene's live instance, searched for again on every read while there is none.
    static T* Instance(Scene& scene) {
        static_assert(std::is_base_of_v<Component, T>);
        Ref<Component>& instance = singleton_detail::Remembered(scene, typeid(T));
        if (instance == nullptr) {
            instance = scene.FindFirstActive<T>();
            if (instance == nullptr) singleton_detail::WarnMissing(TypeNameOf<T>());
        }
        return static_cast<T*>(instance.Get());
    }

protected:
    void Awake() override { CheckInstance(); }

    void CheckInstance() {
        T* instance = Instance(GetScene());
        if (instance == static_cast<Component*>(this)) return;
        GetObject().GetScene().Destroy(GetObject());
        singleton_detail::ReportDuplicate(TypeName(),
                                          instance ? instance->GetObject().Name() : std::string());
    }
};
