// Starts the social SDK when created and reports the app's activation to it, at once when it
// is already initialised, else once its initialisation is over. Its creation step replaces the
// base's duplicate check, so a second copy is kept and only reports again. Survives scene
// changes.
#pragma once

#include "game/foundation/SingletonBehaviour.h"

class SocialSdkManager : public SingletonBehaviour<SocialSdkManager> {
protected:
    void Awake() override;
    void Start() override;

private:
    void SocialInitialize();
};
