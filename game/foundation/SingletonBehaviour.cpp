/*
 * Keeps one remembered handle per manager type in each scene and writes the singleton template's
 * log lines. A type's first lookup appends an empty handle, which Instance then fills through the
 * returned reference.
 */
#include "game/foundation/SingletonBehaviour.h"

#include "engine/core/Log.h"

#include <utility>
#include <vector>

namespace singleton_detail {
void WarnMissing(const std::string& typeName) { Log::Warning(typeName + "is nothing"); }

void ReportDuplicate(const std::string& typeName, const std::string& holderName) {
    Log::Error(typeName +
               " は既に他のSceneNodeにアタッチされているため、コンポーネントを破棄しました. "
               "アタッチされているSceneNodeは " +
               holderName + " です.");
}
} // namespace singleton_detail

namespace {
// Per scene, so engines side by side each find their own managers.
struct RememberedInstances : SceneExtension {
    std::vector<std::pair<std::type_index, Ref<Component>>> entries;
};
} // namespace

namespace singleton_detail {
Ref<Component>& Remembered(Scene& scene, std::type_index type) {
    auto& entries = scene.Extension<RememberedInstances>().entries;
    for (auto& [key, instance] : entries)
        if (key == type) return instance;
    // Growing the vector can move its entries, so don't keep a returned reference across a request
    // for a new type.
    return entries.emplace_back(type, Ref<Component>()).second;
}
} // namespace singleton_detail
