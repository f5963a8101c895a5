// The player's sound switch: a small button in the upgrade screen's top-left corner, shown with
// the upgrade panel. Its setting is kept in the save store under SOUND_KEY (1 on, 0 off; a
// missing key is on) and written only when the player flips it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <string>

class SoundToggle : public Component {
public:
    inline static const std::string SOUND_KEY = "SOUND_ON";

    // Set by the scene.
    Ref<Button> _button;
    Ref<Text> _label;
    Ref<SceneObject> _shownWith; // the button is up while this is (the upgrade panel)

    bool IsOn() const { return _on; }
    void SetOn(bool on);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Apply();

    bool _on = true;
};
