/*
 * Reads the saved switch on waking, then applies it to the audio system and the label at start and
 * after each flip, while a per-frame check shows or hides the button.
 */
#include "game/sound/SoundToggle.h"

#include "engine/audio/AudioSystem.h"
#include "engine/prefs/PrefsStore.h"
#include "game/sound/SoundService.h"

void SoundToggle::Awake() { _on = Prefs::Of(GetEngine()).GetInt(SOUND_KEY, 1) != 0; }

void SoundToggle::Start() {
    Apply();
    if (!_button) return;
    // The handler tests this handle, so a click after the toggle's destruction does nothing.
    Ref<SoundToggle> self = this;
    _button->OnClick()
        .Subscribe([self] {
            if (self) self->SetOn(!self->_on);
        })
        .AddTo(*this);
}

void SoundToggle::SetOn(bool on) {
    if (on == _on) return;
    _on = on;
    Prefs::Of(GetEngine()).SetInt(SOUND_KEY, on ? 1 : 0);
    Apply();
}

void SoundToggle::Apply() {
    if (AudioSystem* audio = SoundService(*this)) audio->SetMuted(!_on);
    if (_label) _label->SetText(_on ? "SOUND\nON" : "SOUND\nOFF");
}

void SoundToggle::Update() {
    if (!_button) return;
    // With no panel set, the button stays hidden.
    const bool shown = _shownWith && _shownWith->ActiveSelf();
    if (_button->GetObject().ActiveSelf() != shown) _button->GetObject().SetActive(shown);
}
