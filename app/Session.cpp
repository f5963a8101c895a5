#include "app/Session.h"

#include "engine/input/Input.h"
#include "engine/input/ScriptedTouchSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"
#include "game/gameflow/GameSequencer.h"
#include "game/scenes/Scenes.h"
#include "game/views/ResultView.h"

PlaySession::PlaySession(Engine& engine, std::ostream& out)
    : _engine(&engine), _finger(&Input::Install(engine).EmplaceSource<ScriptedTouchSource>()),
      _report(out) {
    UISystem::Install(engine);
    Scene& scene = engine.GetScene();
    scene.LoadSceneNow(RegisterScenes(scene));
}

void PlaySession::UseBot(uint64_t seed, BotStyle style) { _bot.emplace(*_finger, seed, style); }

std::optional<Vec3> PlaySession::NextButtonTapPoint() const {
    if (!_sequencer || !_sequencer->_resultView) return std::nullopt;
    Button* next = _sequencer->_resultView->NextButton();
    if (!next || !UI::IsVisible(next->GetObject())) return std::nullopt;
    return UI::TapPoint(*next);
}

void PlaySession::RunFrame() {
    if (_bot && _sequencer) _bot->BeforeFrame(_report, NextButtonTapPoint());
    _engine->RunFrame();
    if (!_sequencer) _sequencer = _engine->GetScene().FindFirstActive<GameSequencer>();
    if (_sequencer) _report.Follow(*_sequencer);
}
