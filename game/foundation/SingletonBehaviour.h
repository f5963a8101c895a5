// The base of every scene-wide manager: one live instance per concrete type, found lazily in
// the loaded scene through Instance, and a duplicate that removes its own scene object.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeName.h"

#include <string>
#include <type_traits>

namespace singleton_detail {
void WarnMissing(const std::string& typeName);
void ReportDuplicate(const std::string& typeName, const std::string& holderName);
} // namespace singleton_detail

template <class T>
class SingletonBehaviour : public Component {
public:
    // The live instance, searched for again on every read while there is none.
    static T* Instance() {
        static_assert(std::is_base_of_v<Component, T>);
        if (_instance == nullptr) {
            Scene* scene = Scene::Current();
            _instance = scene ? scene->FindFirstActive<T>() : nullptr;
            if (_instance == nullptr) singleton_detail::WarnMissing(TypeNameOf<T>());
        }
        return _instance.Get();
    }

protected:
    void Awake() override { CheckInstance(); }

    void CheckInstance() {
        T* instance = Instance();
        if (instance == static_cast<Component*>(this)) return;
        GetObject().GetScene().Destroy(GetObject());
        singleton_detail::ReportDuplicate(TypeName(),
                                          instance ? instance->GetObject().Name() : std::string());
    }

private:
    static inline Ref<T> _instance;
};
