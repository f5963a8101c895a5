// The programs on the GL context as the window starts: the loading screen's first frame makes
// only the canvas's, and the 3-D view's are all made while the loading screen is up, so the
// game scene's first frames make none.
#include "tests/support/VirtualDisplay.h"

#include "app/Session.h"
#include "app/WindowRunner.h"
#include "engine/core/Engine.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PrefsStore.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <sstream>

namespace {
// Program names are small numbers handed out in order; a few hundred cover every one made.
int ProgramsOnTheContext() {
    int n = 0;
    for (GLuint name = 1; name < 512; ++name)
        if (glIsProgram(name)) ++n;
    return n;
}
} // namespace

TEST(FirstFramePrograms, TheLoadingScreenMakesTheCanvasProgramOnlyAndTheGameSceneNone) {
    VirtualDisplay display;
    if (!display.Ok()) GTEST_SKIP() << "no virtual display: " << display.Error();
    MemoryPrefsStore store;
    Engine engine;
    Prefs::Install(engine, store);
    std::ostringstream out;
    PlaySession session(engine, out);
    int drawings = 0, afterFirst = -1, atGameStart = -1, gameFrames = 0;
    const int code = RunWindowed(engine, {.runFrame =
                                              [&] {
                                                  session.RunFrame();
                                                  if (!session.InGame()) return true;
                                                  // The game scene's first frame has run, not yet
                                                  // drawn.
                                                  if (gameFrames++ == 0)
                                                      atGameStart = ProgramsOnTheContext();
                                                  return gameFrames < 30;
                                              },
                                          .touchesFromWindow = false,
                                          .pacing = WindowPacing::Lockstep,
                                          .frameRateCap = 0,
                                          .onDraw =
                                              [&](uint64_t, float) {
                                                  if (++drawings == 1)
                                                      afterFirst = ProgramsOnTheContext();
                                              }});
    ASSERT_EQ(code, 0);
    ASSERT_EQ(gameFrames, 30);
    EXPECT_EQ(afterFirst, 1);
    EXPECT_GT(atGameStart, 1);
    EXPECT_EQ(ProgramsOnTheContext(), atGameStart) << "the game scene's frames made programs";
}
