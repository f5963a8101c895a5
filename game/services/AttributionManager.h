// Reports app opens to the install-attribution service with the app's API key: on the first
// frame and on every return to the foreground. Stays with its scene.
#pragma once

#include "game/foundation/SingletonBehaviour.h"

#include <string>

class AttributionManager : public SingletonBehaviour<AttributionManager> {
public:
    // Set by the scene from the build's settings; never logged or shown.
    std::string API_KEY;

protected:
    void Start() override;
    void OnApplicationPause(bool pauseStatus) override;

private:
    void Connect();
};
