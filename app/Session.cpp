#include "app/Session.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedTouchSource.h"
#include "game/gameflow/GameSequencer.h"
#include "game/scenes/Scenes.h"

PlaySession::PlaySession(Engine& engine, std::ostream& out)
    : _engine(&engine), _finger(&Input::Install(engine).EmplaceSource<ScriptedTouchSource>()),
      _report(out) {
    Scene& scene = engine.GetScene();
    scene.LoadSceneNow(RegisterScenes(scene));
}

void PlaySession::UseBot(uint64_t seed, BotStyle style) { _bot.emplace(*_finger, seed, style); }

void PlaySession::RunFrame() {
    if (_bot) _bot->BeforeFrame(_report);
    _engine->RunFrame();
    if (!_sequencer) _sequencer = _engine->GetScene().FindFirstActive<GameSequencer>();
    if (!_sequencer) return;
    if (_report.CurrentPhase() == PlayReport::Phase::Ended &&
        Time::FrameCount() > _report.PhaseFrame())
        _sequencer->ClickNext();
    _report.Follow(*_sequencer);
}
