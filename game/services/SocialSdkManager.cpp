#include "game/services/SocialSdkManager.h"

#include "engine/core/SceneObject.h"
#include "platform/social/SocialSdk.h"

void SocialSdkManager::Awake() { SocialInitialize(); }

void SocialSdkManager::Start() { GetObject().GetScene().KeepOnSceneChange(GetObject()); }

void SocialSdkManager::SocialInitialize() {
    SocialSdk& sdk = SocialSdks::Of(GetEngine());
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
        return;
    }
    // A failed start is neither retried nor logged; the game is not paused under the SDK's
    // screens.
    sdk.Init(
        [&engine = GetEngine()] {
            SocialSdk& now = SocialSdks::Of(engine);
            if (now.IsInitialized()) now.ActivateApp();
        },
        [](bool) {});
}
