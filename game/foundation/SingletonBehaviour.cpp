#include "game/foundation/SingletonBehaviour.h"

#include "engine/core/Log.h"

namespace singleton_detail {
void WarnMissing(const std::string& typeName) { Log::Warning(typeName + "is nothing"); }

void ReportDuplicate(const std::string& typeName, const std::string& holderName) {
    Log::Error(typeName +
               " は既に他のSceneNodeにアタッチされているため、コンポーネントを破棄しました. "
               "アタッチされているSceneNodeは " +
               holderName + " です.");
}
} // namespace singleton_detail
