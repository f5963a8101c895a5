// The game scene as the executable runs it, headless: the scripted finger and the UI's taps, an
// in-memory preference store, the registered scenes with the game scene loaded, and helpers to
// drag, release, tap a control and wait for the play.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedTouchSource.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"
#include "game/gameflow/GamePlayer.h"
#include "game/gameflow/GameSequencer.h"
#include "game/gameflow/StageManager.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/Scenes.h"
#include "game/throw/ThrowedObject.h"
#include "game/throw/Thrower.h"

#include <gtest/gtest.h>

#include <functional>

class GameSceneTest : public ::testing::Test {
protected:
    // `saved` fills the store before the scene loads, as an earlier run would have; `install`
    // gives the engine services of the test's own before then.
    explicit GameSceneTest(const std::function<void(PrefsStore&)>& saved = {},
                           const std::function<void(Engine&)>& install = {})
        : finger(Input::Install(engine).EmplaceSource<ScriptedTouchSource>(engine)) {
        if (saved) saved(store);
        if (install) install(engine);
        UISystem::Install(engine);
        RegisterScenes(scene());
        scene().LoadSceneNow(GAME_SCENE_NAME);
        Step(); // the sequencer's first frame makes the first play
    }

    Scene& scene() { return engine.GetScene(); }
    void Step(int frames = 1) { engine.RunFrames(frames); }
    // Steps until `done` holds, at most `limit` frames; false when it never did.
    bool StepUntil(const std::function<bool()>& done, int limit = 6000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    GameSequencer& Sequencer() { return *scene().FindFirstActive<GameSequencer>(); }
    GamePlayer& Player() { return *Sequencer().GamePlayerInstance(); }
    Thrower& TheThrower() { return *Player()._thrower; }

    // One touch on the play field that counts exactly `events` drag events: the press and
    // one frame of movement for each further event. The finger stays down.
    void Drag(int events) {
        finger.Press(270, 300);
        Step();
        for (int i = 1; i < events; ++i) {
            finger.MoveTo(270 + static_cast<float>(i % 2 == 0 ? 0 : 40), 300);
            Step();
        }
    }
    void Lift() {
        finger.Release();
        Step();
    }
    // The weapon left the hand: the simulation has it.
    bool Thrown() {
        ThrowedObject* weapon = TheThrower().WeaponInstance();
        return weapon && weapon->Rb() && !weapon->Rb()->IsKinematic();
    }
    // Spins up with `events`, lets go and steps until the throw.
    void Throw(int events) {
        Drag(events);
        Lift();
        ASSERT_TRUE(StepUntil([&] { return Thrown(); }, 600)) << "no throw after " << events;
    }

    // A finger's tap at the control's on-screen centre: press one frame, release the next.
    void Tap(const Component& control) {
        const Vec3 at = UI::TapPoint(control);
        finger.Press(at.x, at.y);
        Step();
        finger.Release();
        Step();
    }

    CaptureLog log;
    MemoryPrefsStore store;
    Engine engine;
    Prefs::Scope prefs{engine, store};
    ScriptedTouchSource& finger;
};
