// The window on a virtual display: the game drawn and photographed, window events turned into
// touches, pause notices and a quit request.
#include "tests/support/VirtualDisplay.h"

#include "app/AdOverlayView.h"
#include "app/Session.h"
#include "app/WindowControls.h"
#include "app/WindowRunner.h"
#include "engine/core/Camera.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedTouchSource.h"
#include "engine/input/TouchRecorder.h"
#include "engine/input/TouchScript.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ViewOffset.h"
#include "engine/render/backend/RenderSystem.h"
#include "engine/ui/UI.h"
#include "game/ads/MediationManager.h"
#include "game/economy/LevelUpBtn.h"
#include "game/economy/LevelUpGroupManager.h"
#include "game/economy/LevelUpManager.h"
#include "game/economy/TotalCoin.h"
#include "game/feedback/BestDistance.h"
#include "game/feedback/GoalCelebration.h"
#include "game/feedback/SpeedRing.h"
#include "game/feedback/ViewShake.h"
#include "game/gameflow/GamePlayer.h"
#include "game/gameflow/GameSequencer.h"
#include "game/gameflow/Stage.h"
#include "game/scenes/GameScene.h"
#include "game/throw/ThrowedObject.h"
#include "game/throw/Thrower.h"
#include "game/views/NavToPlayView.h"
#include "game/views/ResultView.h"
#include "game/views/TotalCoinText.h"
#include "game/world/OneshotAnimatedObject.h"
#include "platform/ads/AdNetworkClock.h"
#include "platform/ads/LocalAdNetwork.h"
#include "tests/support/RunProcess.h"
#include "tests/support/SceneTest.h"

#include <SDL2/SDL.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

namespace {

struct Png {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
};

Png LoadPng(const std::string& path) {
    Png png;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &png.width, &png.height, &channels, 4);
    if (!data) return {};
    png.rgba.assign(data, data + static_cast<size_t>(png.width) * png.height * 4);
    stbi_image_free(data);
    return png;
}

// Distinct colours in a region (rows from the top), coarsened to 5 bits a channel.
size_t Colours(const Png& png, int x0, int y0, int x1, int y1) {
    std::set<uint32_t> seen;
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2) {
            const uint8_t* p = png.At(x, y);
            seen.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
        }
    return seen.size();
}

struct Average {
    float r = 0, g = 0, b = 0;
};
Average Mean(const Png& png, int x0, int y0, int x1, int y1) {
    Average a;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = png.At(x, y);
            a.r += p[0];
            a.g += p[1];
            a.b += p[2];
            ++n;
        }
    return {a.r / n, a.g / n, a.b / n};
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!display.Ok()) GTEST_SKIP() << "no virtual display: " << display.Error();
    }
    VirtualDisplay display;
    MemoryPrefsStore store;
    TempDir dir;
};

TEST_F(WindowTest, TheGameSceneIsDrawnAndPhotographed) {
    Engine engine;
    Prefs::Install(engine, store);
    std::ostringstream out;
    PlaySession session(engine, out);
    engine.GetScene().LoadSceneNow("GameScene");
    const std::string shot = dir.File("game.png");
    int frames = 0;
    const int code = RunWindowed(engine, {.runFrame =
                                              [&] {
                                                  session.RunFrame();
                                                  return ++frames < 12;
                                              },
                                          .touchesFromWindow = false,
                                          .screenshots = {{.frame = 10, .path = shot}},
                                          .frameRateCap = 0});
    ASSERT_EQ(code, 0);
    EXPECT_EQ(frames, 12);
    const Png png = LoadPng(shot);
    ASSERT_EQ(png.width, Screen::DEFAULT_WIDTH);
    ASSERT_EQ(png.height, Screen::DEFAULT_HEIGHT);
    // Not one flat colour: sky, ground, props and text all show.
    EXPECT_GT(Colours(png, 0, 0, png.width, png.height), 200u);
    // Sky above (blue over red), grass below (green over blue).
    const Average sky = Mean(png, 0, 0, png.width, 40);
    EXPECT_GT(sky.b, sky.r + 20);
    const Average grass = Mean(png, 0, png.height - 300, png.width, png.height - 250);
    EXPECT_GT(grass.g, grass.b);
    // The coin counter's text and icon in the top right corner.
    EXPECT_GT(Colours(png, png.width - 270, 20, png.width - 20, 75), 20u);
}

TEST_F(WindowTest, WindowEventsBecomeTouchesPausesAndQuit) {
    Engine engine;
    Prefs::Install(engine, store);
    std::string error;
    RenderSystem* render = RenderSystem::Open(engine, {}, error);
    ASSERT_NE(render, nullptr) << error;
    auto steps = std::make_shared<StepLog>();
    engine.GetScene().Spawn("Listener",
                            [&](SceneObject& o) { o.AddComponent<Recorder>(steps, "L"); });

    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    // The frame's input phase pumps the window first, so its touches land in that frame.
    auto frame = [&] { engine.RunFrame(); };
    SDL_Event down{};
    down.button = {
        .type = SDL_MOUSEBUTTONDOWN, .which = 0, .button = SDL_BUTTON_LEFT, .x = 100, .y = 200};
    push(down);
    frame();
    ASSERT_EQ(Input::Find(engine)->TouchCount(), 1);
    EXPECT_EQ(Input::Find(engine)->GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::Find(engine)->GetTouch(0).phase, TouchPhase::Began);
    // Window y runs down from the top; screen y up from the bottom.
    EXPECT_EQ(Input::Find(engine)->GetTouch(0).position, (Vec3{100, 960 - 200, 0}));

    SDL_Event move{};
    move.motion = {.type = SDL_MOUSEMOTION, .which = 0, .x = 130, .y = 150};
    push(move);
    SDL_Event finger{};
    finger.tfinger = {.type = SDL_FINGERDOWN, .fingerId = 987654, .x = 0.5f, .y = 0.25f};
    push(finger);
    frame();
    ASSERT_EQ(Input::Find(engine)->TouchCount(), 2);
    EXPECT_EQ(Input::Find(engine)->GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::Find(engine)->GetTouch(0).position, (Vec3{130, 960 - 150, 0}));
    EXPECT_EQ(Input::Find(engine)->GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::Find(engine)->GetTouch(1).position, (Vec3{270, 720, 0}));

    // Losing focus cancels the held mouse finger and sends one pause notice; focus back, one.
    SDL_Event focus{};
    focus.window = {.type = SDL_WINDOWEVENT, .event = SDL_WINDOWEVENT_FOCUS_LOST};
    push(focus);
    push(focus);
    frame();
    EXPECT_EQ(Input::Find(engine)->GetTouch(0).phase, TouchPhase::Canceled);
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(focus);
    frame();
    EXPECT_EQ(std::count(steps->lines.begin(), steps->lines.end(), "L.Pause(true)"), 1);
    EXPECT_EQ(std::count(steps->lines.begin(), steps->lines.end(), "L.Pause(false)"), 1);

    SDL_Event close{};
    close.window = {.type = SDL_WINDOWEVENT, .event = SDL_WINDOWEVENT_CLOSE};
    push(close);
    frame();
    EXPECT_TRUE(engine.QuitRequested());
}

// The runner on a faked display clock: whatever the refresh, 60 game frames a second of real
// time, each a sixtieth of a second long, and drawings between them; no drift over ten seconds.
TEST_F(WindowTest, GameFramesKeepToRealTimeWhateverTheDisplaysRefresh) {
    for (const int hz : {60, 90, 144}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        Engine engine;
        Prefs::Install(engine, store);
        int drawings = 0;
        uint64_t frames = 0;
        int blended = 0;
        bool fixedDeltas = true;
        const int code = RunWindowed(
            engine, {.window = {.width = 90, .height = 160, .hidden = true},
                     .runFrame =
                         [&] {
                             engine.RunFrame();
                             fixedDeltas = fixedDeltas &&
                                           engine.GetTime().UnscaledDeltaTime() == 1.0f / 60.0f;
                             return true;
                         },
                     .touchesFromWindow = false,
                     .clock = [&] { return 100.0 + static_cast<double>(drawings) / hz; },
                     .frameRateCap = 0,
                     .onDraw =
                         [&](uint64_t ran, float blend) {
                             frames = ran;
                             if (blend > 0.01f && blend < 0.99f) ++blended;
                             if (++drawings == 10 * hz) engine.RequestQuit();
                         }});
        ASSERT_EQ(code, 0);
        EXPECT_EQ(engine.GetTime().FrameCount(), frames);
        // The last drawing is at 10 s less one refresh: frames 1 to 600 are due by then.
        EXPECT_NEAR(static_cast<double>(frames), 600, 1);
        EXPECT_TRUE(fixedDeltas);
        if (hz > 60) {
            EXPECT_GT(blended, drawings / 3) << "most drawings fall between frames";
        }
    }
}

// The game scene in the window as the player gets it: the window's mouse plays, the session
// follows the ads of a stepped network.
class GameWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        store.SetInt("TOTAL_COIN", 1000);
        session.emplace(engine, out);
        session->WatchAds(network);
        engine.GetScene().LoadSceneNow("GameScene");
        std::string error;
        render = RenderSystem::Open(engine, {}, error);
        ASSERT_NE(render, nullptr) << error;
        Frames(3);
        ASSERT_FALSE(session->UpgradeButtons().empty());
    }

    // The frame's input phase pumps the window first, so its touches land in that frame.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) session->RunFrame();
    }
    // A mouse event at a screen pixel (bottom-left origin), as the window reports it.
    void Mouse(Uint32 type, Vec3 at) {
        SDL_Event e{};
        if (type == SDL_MOUSEMOTION) {
            e.motion = {.type = type,
                        .which = 0,
                        .x = static_cast<Sint32>(at.x),
                        .y = static_cast<Sint32>(engine.GetScreen().Height() - at.y)};
        } else {
            e.button = {.type = type,
                        .which = 0,
                        .button = SDL_BUTTON_LEFT,
                        .x = static_cast<Sint32>(at.x),
                        .y = static_cast<Sint32>(engine.GetScreen().Height() - at.y)};
        }
        SDL_PushEvent(&e);
    }
    // A click whose press and release the window hands over in one frame.
    void QuickClick(Vec3 at) {
        Mouse(SDL_MOUSEBUTTONDOWN, at);
        Mouse(SDL_MOUSEBUTTONUP, at);
        Frames(4);
    }
    int Levels() const {
        return store.GetInt(GameSceneKeys::SPIN_LEVEL, 1) +
               store.GetInt(GameSceneKeys::FUEL_LEVEL, 1) +
               store.GetInt(GameSceneKeys::COIN_LEVEL, 1);
    }
    Vec3 FirstUpgrade() const { return session->UpgradeButtons().front().at; }
    void Advance(double seconds) {
        for (double t = network.Now(), end = t + seconds; t < end;)
            network.AdvanceTo(t = std::min(end, t + 1.0 / 60));
    }
    void ShowAd(bool rewarded) {
        network.InitializeSdk();
        Advance(1);
        for (int tries = 0; tries < 20; ++tries) {
            rewarded ? network.LoadRewardedAd("ad") : network.LoadInterstitial("ad");
            Advance(2.1);
            if (rewarded ? network.IsRewardedAdReady("ad") : network.IsInterstitialReady("ad"))
                break;
        }
        rewarded ? network.ShowRewardedAd("ad") : network.ShowInterstitial("ad");
        Advance(0.1);
    }

    LocalAdNetwork network{{.steppedClock = true}};
    Engine engine;
    Prefs::Scope prefs{engine, store};
    std::ostringstream out;
    std::optional<PlaySession> session;
    RenderSystem* render = nullptr;
};

TEST_F(GameWindowTest, AQuickClickWithPressAndReleaseInOneFramePressesTheButton) {
    ASSERT_EQ(Levels(), 3);
    QuickClick(FirstUpgrade());
    EXPECT_EQ(Levels(), 4);
    EXPECT_LT(store.GetInt("TOTAL_COIN", 0), 1000);
    QuickClick(FirstUpgrade());
    EXPECT_EQ(Levels(), 5) << "a second quick click buys again";
}

TEST_F(GameWindowTest, NothingUnderAFullScreenAdTakesATap) {
    for (bool rewarded : {false, true}) {
        SCOPED_TRACE(rewarded ? "rewarded" : "interstitial");
        ShowAd(rewarded);
        ASSERT_NE(network.Snapshot().overlay.kind, AdOverlayKind::None);
        const int levels = Levels();
        const int coins = store.GetInt("TOTAL_COIN", 0);
        QuickClick(FirstUpgrade());
        Mouse(SDL_MOUSEBUTTONDOWN, FirstUpgrade());
        Frames(3);
        Mouse(SDL_MOUSEBUTTONUP, FirstUpgrade());
        Frames(3);
        // A drag on the play field under the ad starts no play.
        Mouse(SDL_MOUSEBUTTONDOWN, {270, 500, 0});
        for (int i = 0; i < 30; ++i) {
            Mouse(SDL_MOUSEMOTION, {i % 2 ? 270.0f : 330.0f, 500, 0});
            Frames(1);
        }
        Mouse(SDL_MOUSEBUTTONUP, {270, 500, 0});
        Frames(3);
        EXPECT_EQ(Levels(), levels);
        EXPECT_EQ(store.GetInt("TOTAL_COIN", 0), coins);
        EXPECT_EQ(session->Report().CurrentPhase(), PlayReport::Phase::Waiting);
        Advance(5.5); // an interstitial's close button shows after its countdown
        ASSERT_TRUE(network.Close());
        Advance(0.1);
        Frames(2);
        QuickClick(FirstUpgrade());
        EXPECT_EQ(Levels(), levels + 1) << "with the ad gone the same tap buys";
    }
}

// The keyboard: the arrows and Space (or Enter) buy through the focus, F11 goes to full screen
// and back, and the mouse takes over from the keys.
TEST_F(GameWindowTest, TheGameKeysBuyThroughTheFocusAndToggleFullScreen) {
    WindowControls::Attach(engine, *render, nullptr);
    auto key = [&](SDL_Keycode sym, bool down) {
        SDL_Event e{};
        e.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
    };
    auto press = [&](SDL_Keycode sym) {
        key(sym, true);
        Frames(2);
        key(sym, false);
        Frames(3);
    };
    EXPECT_FALSE(render->Controller().ShowsRing()) << "no ring before a key is used";
    const int levels = Levels();
    const Vec3 first = FirstUpgrade();
    for (int i = 0;
         i < 8 && render->Controller().Focus().Focused()->Center() != Vec2{first.x, first.y}; ++i)
        press(SDLK_DOWN);
    EXPECT_TRUE(render->Controller().ShowsRing());
    press(SDLK_SPACE);
    EXPECT_EQ(Levels(), levels + 1);
    press(SDLK_RETURN);
    EXPECT_EQ(Levels(), levels + 2) << "Enter presses as Space does";

    press(SDLK_F11);
    EXPECT_TRUE(render->GetWindow().Fullscreen());
    press(SDLK_F11);
    EXPECT_FALSE(render->GetWindow().Fullscreen());
    // The mouse takes over: the ring goes.
    Mouse(SDL_MOUSEMOTION, {10, 10, 0});
    Mouse(SDL_MOUSEBUTTONDOWN, {10, 10, 0});
    Mouse(SDL_MOUSEBUTTONUP, {10, 10, 0});
    Frames(3);
    EXPECT_FALSE(render->Controller().ShowsRing());
}

// The pointer leaving for another window mid-spin cancels the touch: it ends the drag as a lift
// would, so a spin with enough drag events throws.
TEST_F(GameWindowTest, FocusLostMidSpinThrowsAsALiftWould) {
    Mouse(SDL_MOUSEBUTTONDOWN, {270, 500, 0});
    for (int i = 0; i < 100; ++i) {
        Mouse(SDL_MOUSEMOTION, {i % 2 ? 270.0f : 330.0f, 500, 0});
        Frames(1);
    }
    ASSERT_EQ(session->Report().CurrentPhase(), PlayReport::Phase::Spinning);
    SDL_Event focus{};
    focus.window = {.type = SDL_WINDOWEVENT, .event = SDL_WINDOWEVENT_FOCUS_LOST};
    SDL_PushEvent(&focus);
    Frames(2);
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&focus);
    // The release waits for the thrower's heading to pass the release angle: at most a turn.
    for (int i = 0; i < 300 && session->Report().CurrentPhase() == PlayReport::Phase::Spinning; ++i)
        Frames(1);
    EXPECT_EQ(session->Report().CurrentPhase(), PlayReport::Phase::Thrown);
}

// The banner arrives a few seconds into the upgrade screen. Photographed with the banner up, the
// bottom row of every upgrade button shows the button, not the banner's black strip.
TEST_F(WindowTest, TheBannerCoversNoUpgradeButtonOnAnyWindowSize) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{400, 700}, std::pair{1080, 1920}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        LocalAdNetwork network{{.fillRate = 1, .steppedClock = true}};
        Engine engine;
        Prefs::Install(engine, store);
        AdNetworks::Scope ads{engine, network, "test-key"};
        engine.AddSystem<AdNetworkClock>(engine, network);
        std::ostringstream out;
        PlaySession session(engine, out);
        session.WatchAds(network);
        engine.GetScene().LoadSceneNow("GameScene");
        const std::string shot = dir.File("banner" + std::to_string(w) + ".png");
        int frames = 0;
        bool requested = false;
        RenderSystem* render = nullptr;
        const int code = RunWindowed(
            engine, {.window = {.width = w, .height = h},
                     .runFrame =
                         [&] {
                             session.RunFrame();
                             if (network.Snapshot().banner.visible && !requested) {
                                 render->RequestScreenshot(shot); // the next frame's picture
                                 requested = true;
                             }
                             return ++frames < 600 && !std::filesystem::exists(shot);
                         },
                     .touchesFromWindow = false,
                     .frameRateCap = 0,
                     .onOpen =
                         [&](RenderSystem& r) {
                             render = &r;
                             AdOverlayView::Attach(r, network);
                         }});
        ASSERT_EQ(code, 0);
        ASSERT_TRUE(network.Snapshot().banner.visible) << "no banner within 600 frames";
        const Png png = LoadPng(shot);
        // A window a little wider than 9:16 (400 x 700) shows the game in its centred column.
        const int screenWidth = engine.GetScreen().Width();
        const int left = (png.width - screenWidth) / 2;
        ASSERT_EQ(png.width, w);
        ASSERT_EQ(png.height, engine.GetScreen().Height());
        const Rect strip =
            AdOverlayView::BannerStrip(screenWidth, png.height, network.Snapshot().banner.height);
        // The strip is there and black.
        const Average banner = Mean(png, left, png.height - 2, left + screenWidth, png.height);
        EXPECT_LT(banner.r + banner.g + banner.b, 30);
        auto* sequencer = engine.GetScene().FindFirstActive<GameSequencer>();
        ASSERT_NE(sequencer, nullptr);
        for (const Ref<LevelUpManager>& m :
             sequencer->GamePlayerInstance()->_levelUpGroup->_levelUpMngs) {
            const std::optional<Rect> r = UI::ScreenRect(m->_levelUpBtn->_button->GetObject());
            ASSERT_TRUE(r);
            EXPECT_GE(r->y, strip.YMax());
            // The button's bottom row, in image rows from the top.
            const int row = png.height - 1 - static_cast<int>(r->y + 1);
            const Average bottom = Mean(png, left + static_cast<int>(r->x + r->width * 0.25f), row,
                                        left + static_cast<int>(r->x + r->width * 0.75f), row + 1);
            EXPECT_GT(bottom.r + bottom.g + bottom.b, 60) << "the banner's black over the button";
        }
    }
}

// ---- The upgrade buttons' and the PERFECT text's looks, photographed ----------------------

// The game scene in the window with a finger of its own, frame by frame: `beforeFrame(n)` runs
// before game frame n (from 0) and may ask for that frame's picture; `afterFrame(n)` runs after
// it and says whether to go on. $SAWFLING_TEST_SHOTS, when set, keeps a copy of each picture.
class LookWindowTest : public WindowTest {
protected:
    void Start(int balance, bool withAds) {
        store.SetInt("TOTAL_COIN", balance);
        Prefs::Install(engine, store);
        if (withAds) {
            ads.emplace(engine, network, "test-key");
            engine.AddSystem<AdNetworkClock>(engine, network);
        }
        session.emplace(engine, out);
        engine.GetScene().LoadSceneNow("GameScene");
    }
    void Run(const std::function<void(int)>& beforeFrame,
             const std::function<bool(int)>& afterFrame) {
        int frame = 0;
        const int code = RunWindowed(engine, {.runFrame =
                                                  [&] {
                                                      beforeFrame(frame);
                                                      session->RunFrame();
                                                      return afterFrame(frame++) && frame < 2000;
                                                  },
                                              .touchesFromWindow = false,
                                              .frameRateCap = 0,
                                              .onOpen = [&](RenderSystem& r) { render = &r; }});
        ASSERT_EQ(code, 0);
    }
    void Shoot(const std::string& path) { render->RequestScreenshot(path); }
    Png Picture(const std::string& path) {
        if (const char* keep = std::getenv("SAWFLING_TEST_SHOTS"))
            std::filesystem::copy_file(
                path, std::string(keep) + "/" + std::filesystem::path(path).filename().string(),
                std::filesystem::copy_options::overwrite_existing);
        return LoadPng(path);
    }
    LevelUpBtn& Upgrade(int i) {
        auto* sequencer = engine.GetScene().FindFirstActive<GameSequencer>();
        return *sequencer->GamePlayerInstance()
                    ->_levelUpGroup->_levelUpMngs[size_t(i)]
                    ->_levelUpBtn;
    }
    // A screen rect in image pixels (rows from the top).
    struct Box {
        int x0, y0, x1, y1;
    };
    static Box InImage(const Png& png, Rect r) {
        return {std::max(0, static_cast<int>(r.x)),
                std::max(0, png.height - static_cast<int>(r.YMax())),
                std::min(png.width, static_cast<int>(r.XMax())),
                std::min(png.height, png.height - static_cast<int>(r.y))};
    }

    LocalAdNetwork network{{.fillRate = 1, .steppedClock = true}};
    Engine engine;
    std::optional<AdNetworks::Scope> ads;
    std::ostringstream out;
    std::optional<PlaySession> session;
    RenderSystem* render = nullptr;
};

// A tap on an upgrade out of reach: the grey button caught mid-shake, off its resting place,
// under the red tag of the coins still missing.
TEST_F(LookWindowTest, ARefusedUpgradeShakesGreyUnderTheCoinsMissing) {
    Start(5, false);
    const std::string shot = dir.File("refused.png");
    std::optional<Rect> rest, drawn, tag;
    Run(
        [&](int f) {
            if (f == 40) {
                rest = UI::ScreenRect(Upgrade(0)._button->GetObject());
                const Vec3 at = UI::TapPoint(*Upgrade(0)._button);
                session->Finger().Press(at.x, at.y);
            }
            if (f == 41) session->Finger().Release();
            if (f == 44) Shoot(shot);
        },
        [&](int f) {
            if (f != 44) return true;
            drawn = UI::ScreenRect(Upgrade(0)._button->GetObject());
            if (Upgrade(0)._missingTag && UI::IsVisible(*Upgrade(0)._missingTag))
                tag = UI::ScreenRect(*Upgrade(0)._missingTag);
            return false;
        });
    ASSERT_TRUE(rest && drawn);
    ASSERT_TRUE(tag) << "no missing coins shown";
    EXPECT_EQ(Upgrade(0)._missingText->GetText(), "NEED <sprite=\"coins\" index=0>15");
    EXPECT_GT(std::fabs(drawn->x - rest->x), 2.0f) << "not shaking";
    const Png png = Picture(shot);
    ASSERT_EQ(png.width, Screen::DEFAULT_WIDTH);
    // The face's left edge, clear of its texts: grey.
    const Box face = InImage(png, *drawn);
    const Average grey = Mean(png, face.x0 + 4, (face.y0 + face.y1) / 2 - 10, face.x0 + 10,
                              (face.y0 + face.y1) / 2 + 10);
    EXPECT_LT(std::fabs(grey.r - grey.b), 30) << "the refused button is grey";
    // The tag: red, with its text and coin on it.
    const Box t = InImage(png, *tag);
    const Average red = Mean(png, t.x0, t.y0, t.x1, t.y1);
    EXPECT_GT(red.r, red.g + 60);
    EXPECT_GT(red.r, red.b + 60);
    EXPECT_GT(Colours(png, t.x0, t.y0, t.x1, t.y1), 12u);
}

// A button out of reach with a rewarded ad ready: the video icon, white, on the offer's purple.
TEST_F(LookWindowTest, ARewardedOfferShowsItsVideoIconOnItsOwnColour) {
    Start(5, true);
    const std::string shot = dir.File("offer.png");
    int offerFrom = -1;
    std::optional<Rect> button, icon;
    Run(
        [&](int f) {
            if (offerFrom < 0) {
                auto* ads = engine.GetScene().FindFirstActive<MediationManager>();
                if (ads && ads->IsRewardedAdReady(0)) {
                    // Any change of balance re-evaluates the buttons; with an ad ready the
                    // ones out of reach turn into offers.
                    engine.GetScene().FindFirstActive<GameSequencer>()->_totalCoin->AddCoin(1);
                    offerFrom = f;
                }
            }
            if (offerFrom >= 0 && f == offerFrom + 20) Shoot(shot);
        },
        [&](int f) {
            if (offerFrom < 0 || f != offerFrom + 20) return true;
            LevelUpBtn& fuel = Upgrade(1);
            button = UI::ScreenRect(fuel._button->GetObject());
            for (Transform* child : fuel._adPanel->GetTransform().Children())
                if (child->GetObject().Name() == "VideoIcon" && UI::IsVisible(child->GetObject()))
                    icon = UI::ScreenRect(child->GetObject());
            return false;
        });
    ASSERT_GE(offerFrom, 0) << "no rewarded ad loaded";
    ASSERT_TRUE(button);
    ASSERT_TRUE(icon) << "no video icon on the offer";
    EXPECT_EQ(Upgrade(1).Kind(), ButtonState::Reward);
    const Png png = Picture(shot);
    const Box face = InImage(png, *button);
    const Average purple = Mean(png, face.x0 + 4, (face.y0 + face.y1) / 2 - 10, face.x0 + 10,
                                (face.y0 + face.y1) / 2 + 10);
    EXPECT_GT(purple.r, purple.g + 40) << "not the coin purchase's blue";
    EXPECT_GT(purple.b, purple.g + 40);
    const Box i = InImage(png, *icon);
    int white = 0, all = 0;
    for (int y = i.y0; y < i.y1; ++y)
        for (int x = i.x0; x < i.x1; ++x, ++all) {
            const uint8_t* p = png.At(x, y);
            if (p[0] > 220 && p[1] > 220 && p[2] > 220) ++white;
        }
    EXPECT_GT(white, all / 4) << "the camera's white";
    EXPECT_LT(white, all * 9 / 10) << "its play mark and lens cut out of it";
}

// A full-speed throw: the PERFECT text caught just after it lands, still tilted, its left end
// above its right.
TEST_F(LookWindowTest, ThePerfectTextSwingsAsItPops) {
    Start(0, false);
    const std::string shot = dir.File("perfect.png");
    const Vec3 centre{270, 450, 0};
    int shotFrame = -1;
    float angle = 0;
    std::optional<Rect> text;
    float tilt = 0;
    Run(
        [&](int f) {
            if (f == 30) session->Finger().Press(centre.x + 60, centre.y);
            if (f > 30 && f <= 300) {
                angle += 0.35f;
                session->Finger().MoveTo(centre.x + 60 * std::cos(angle),
                                         centre.y + 60 * std::sin(angle));
            }
            if (f == 301) session->Finger().Release();
            if (f == shotFrame) Shoot(shot);
        },
        [&](int f) {
            // The template is hidden: an active one is a copy the throw spawned.
            auto* copy = engine.GetScene().FindFirstActive<OneshotAnimatedObject>();
            if (shotFrame < 0 && copy) shotFrame = f + 1;
            if (f != shotFrame || !copy) return f < 700;
            text = UI::ScreenRect(copy->GetObject());
            tilt = DeltaAngle(0, copy->GetTransform().LocalRotation().EulerAngles().z);
            return false;
        });
    ASSERT_TRUE(text) << "no PERFECT text after the throw";
    EXPECT_LT(tilt, -5) << "landing tilted";
    const Png png = Picture(shot);
    const Box b = InImage(png, *text);
    // The gold glyphs' mean row in the text's left and right thirds.
    auto goldRow = [&](int x0, int x1) {
        double rows = 0;
        int n = 0;
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = png.At(x, y);
                if (p[0] > 200 && p[1] > 160 && p[2] < 90) {
                    rows += y;
                    ++n;
                }
            }
        return n > 20 ? rows / n : -1.0;
    };
    const int third = (b.x1 - b.x0) / 3;
    const double left = goldRow(b.x0, b.x0 + third), right = goldRow(b.x1 - third, b.x1);
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    EXPECT_GT(right - left, 15) << "the text is drawn upright";
}

} // namespace

namespace {

// A virtual game controller (SDL's virtual joystick driver) in the window: its stick, buttons
// and motors as a real pad's, read through the game controller API.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Saw Fling test pad";
        desc.userdata = this;
        desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
            static_cast<VirtualPad*>(self)->rumbles.push_back({low, high});
            return 0;
        };
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0) _joystick = SDL_JoystickOpen(index);
        _id = _joystick ? SDL_JoystickInstanceID(_joystick) : -1;
    }
    ~VirtualPad() {
        if (_joystick) SDL_JoystickClose(_joystick);
        for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == _id) SDL_JoystickDetachVirtual(i);
    }
    bool Ok() const { return _joystick != nullptr; }
    // x right, y up, each -1..1.
    void Stick(float x, float y) {
        SDL_JoystickSetVirtualAxis(_joystick, SDL_CONTROLLER_AXIS_LEFTX, Axis(x));
        SDL_JoystickSetVirtualAxis(_joystick, SDL_CONTROLLER_AXIS_LEFTY, Axis(-y));
    }
    void Button(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(_joystick, button, down ? 1 : 0);
    }

    std::vector<std::pair<Uint16, Uint16>> rumbles;

private:
    static Sint16 Axis(float v) { return static_cast<Sint16>(std::clamp(v, -1.0f, 1.0f) * 32767); }
    SDL_Joystick* _joystick = nullptr;
    SDL_JoystickID _id = -1;
};

// The controller plays the game scene in the window; what reaches the game is recorded as a
// touch script, as --record writes it.
class ControllerTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        // The virtual display's window need not have the focus for the pad to count.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        store.SetInt("TOTAL_COIN", 1000);
        session.emplace(engine, out);
        engine.GetScene().LoadSceneNow("GameScene");
        std::string error;
        render = RenderSystem::Open(engine, {}, error);
        ASSERT_NE(render, nullptr) << error;
        WindowControls::Attach(engine, *render, nullptr);
        // Undrawn frames (the picture of the ring is asked for): the window's events still come
        // in at each frame's input phase.
        engine.SetFrameDraw(FrameDraw::Later);
        recorder = &engine.AddSystem<TouchRecorder>(engine, recorded, std::vector<std::string>{});
        pad.emplace();
        ASSERT_TRUE(pad->Ok()) << SDL_GetError();
        Frames(3);
        ASSERT_TRUE(render->GetWindow().HasController());
        ASSERT_FALSE(session->UpgradeButtons().empty());
    }
    void TearDown() override { pad.reset(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (!recorder->Started() && session->InGame())
                recorder->StartAt(engine.GetTime().FrameCount() + 1);
            session->RunFrame();
        }
    }
    void Push(SDL_GameControllerButton button) {
        pad->Button(button, true);
        Frames(2);
        pad->Button(button, false);
        Frames(2);
    }
    std::optional<Vec2> Focused() {
        std::optional<Rect> r = render->Controller().Focus().Focused();
        if (!r) return std::nullopt;
        return r->Center();
    }
    // D-pad down until the focus is on `at`; false when it never gets there.
    bool FocusOn(Vec3 at, SDL_GameControllerButton step) {
        for (int i = 0; i < 8; ++i) {
            if (std::optional<Vec2> f = Focused();
                f && std::fabs(f->x - at.x) < 1 && std::fabs(f->y - at.y) < 1)
                return true;
            Push(step);
        }
        return false;
    }
    int Levels() const {
        return store.GetInt(GameSceneKeys::SPIN_LEVEL, 1) +
               store.GetInt(GameSceneKeys::FUEL_LEVEL, 1) +
               store.GetInt(GameSceneKeys::COIN_LEVEL, 1);
    }

    Engine engine;
    Prefs::Scope prefs{engine, store};
    std::ostringstream out;
    std::ostringstream recorded;
    std::optional<PlaySession> session;
    RenderSystem* render = nullptr;
    TouchRecorder* recorder = nullptr;
    std::optional<VirtualPad> pad;
};

TEST_F(ControllerTest, APlayBySpinThrowBoostPurchaseAndNextReplaysAsItsTouchScript) {
    // A purchase: the D-pad takes the focus to an upgrade, the south button buys it.
    ASSERT_TRUE(render->Controller().ShowsRing()) << "a connected pad shows the focus";
    ASSERT_TRUE(FocusOn(session->UpgradeButtons().front().at, SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    // The ring shows around the focused button: its yellow just outside the button's edge.
    const std::string shot = dir.File("focus.png");
    render->RequestScreenshot(shot);
    engine.Render();
    const Png png = LoadPng(shot);
    ASSERT_EQ(png.height, 960);
    const Rect focused = *render->Controller().Focus().Focused();
    const int row = png.height - 1 - static_cast<int>(focused.YMax() + 5);
    const Average ring =
        Mean(png, static_cast<int>(focused.x), row, static_cast<int>(focused.XMax()), row + 1);
    EXPECT_GT(ring.r, 200);
    EXPECT_LT(ring.b, 100);
    Push(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(Levels(), 4);
    EXPECT_LT(store.GetInt("TOTAL_COIN", 0), 1000);

    // Spin: the stick circles, about a fifth of a turn a frame, well past full speed.
    float angle = 0;
    for (int i = 0; i < 240; ++i, angle += 0.35f) {
        pad->Stick(std::cos(angle), std::sin(angle));
        Frames(1);
    }
    EXPECT_EQ(session->Report().CurrentPhase(), PlayReport::Phase::Spinning);
    // Letting the stick go lets the saw go at the next release angle.
    pad->Stick(0, 0);
    for (int i = 0; i < 300 && session->Report().CurrentPhase() != PlayReport::Phase::Thrown; ++i)
        Frames(1);
    ASSERT_EQ(session->Report().CurrentPhase(), PlayReport::Phase::Thrown);

    // Boost: nothing to focus in flight, so the south button holds the play field.
    Frames(90);
    EXPECT_FALSE(render->Controller().Focus().Focused());
    pad->Button(SDL_CONTROLLER_BUTTON_A, true);
    Frames(80);
    pad->Button(SDL_CONTROLLER_BUTTON_A, false);

    // Next: once the result shows, the focus goes to its next button.
    for (int i = 0; i < 3000 && !session->NextButtonTapPoint(); ++i) Frames(1);
    ASSERT_TRUE(session->NextButtonTapPoint()) << "no result within 3000 frames";
    Frames(60);
    ASSERT_TRUE(FocusOn(*session->NextButtonTapPoint(), SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    Push(SDL_CONTROLLER_BUTTON_A);
    for (int i = 0; i < 600 && session->PlaysDone() < 1; ++i) Frames(1);
    ASSERT_EQ(session->PlaysDone(), 1);
    const PlayRecord played = session->Report().Records().front();
    EXPECT_TRUE(played.perfect) << "240 frames of circling is a full-speed spin";
    Frames(30);
    EXPECT_EQ(store.GetInt("PENDING_COIN_REWARD", -1), 0) << "next banked the reward";

    // The same touches, headless from a script: the same play.
    TouchScriptResult script = ParseTouchScript(recorded.str());
    ASSERT_TRUE(script) << script.ErrorMessage();
    ASSERT_GT(script->size(), 240u) << "the spin is a drag of one move a frame";
    MemoryPrefsStore replayStore;
    replayStore.SetInt("TOTAL_COIN", 1000);
    Engine replay;
    Prefs::Scope replayPrefs{replay, replayStore};
    std::ostringstream replayOut;
    PlaySession replaySession(replay, replayOut);
    replay.GetScene().LoadSceneNow("GameScene");
    bool started = false;
    for (int i = 0; i < 20000 && replaySession.PlaysDone() < 1; ++i) {
        if (!started && replaySession.InGame()) {
            replaySession.Finger().SetScript(script.Get());
            started = true;
        }
        replaySession.RunFrame();
    }
    ASSERT_EQ(replaySession.PlaysDone(), 1);
    const PlayRecord replayed = replaySession.Report().Records().front();
    EXPECT_EQ(replayed.distance, played.distance);
    EXPECT_EQ(replayed.frames, played.frames);
    EXPECT_EQ(replayed.coins, played.coins);
    EXPECT_EQ(replayed.balance, played.balance);
    EXPECT_EQ(replayed.spinLevel + replayed.fuelLevel + replayed.coinLevel, 4);
}

TEST_F(ControllerTest, HapticImpactsRumbleThePad) {
    LocalHaptics haptics;
    ControllerRumble rumble(render->GetWindow());
    haptics.SetOutput(&rumble);
    haptics.Impact(HapticImpact::Heavy);
    ASSERT_EQ(pad->rumbles.size(), 1u);
    EXPECT_EQ(pad->rumbles[0].first, static_cast<Uint16>(0.8f * 65535));
    EXPECT_EQ(pad->rumbles[0].second, static_cast<Uint16>(0.9f * 65535));
}

} // namespace

namespace {

// Landscape desktops: the portrait game in a centred 9:16 column, the sides one flat fill, the
// upgrade screen's controls and coin counter whole inside the column.
TEST_F(WindowTest, ALandscapeWindowShowsTheCentredPlayAreaWithNothingCut) {
    for (auto [w, h] : {std::pair{1280, 800}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        MemoryPrefsStore prefs;
        prefs.SetInt("TOTAL_COIN", 1000);
        Engine engine;
        Prefs::Install(engine, prefs);
        std::ostringstream out;
        PlaySession session(engine, out);
        engine.GetScene().LoadSceneNow("GameScene");
        const std::string shot = dir.File("landscape" + std::to_string(w) + ".png");
        int frames = 0;
        std::vector<BotView::Upgrade> upgrades;
        const int code = RunWindowed(engine, {.window = {.width = w, .height = h},
                                              .runFrame =
                                                  [&] {
                                                      session.RunFrame();
                                                      upgrades = session.UpgradeButtons();
                                                      return ++frames < 32;
                                                  },
                                              .touchesFromWindow = false,
                                              .screenshots = {{.frame = 30, .path = shot}},
                                              .frameRateCap = 0});
        ASSERT_EQ(code, 0);
        const Png png = LoadPng(shot);
        ASSERT_EQ(png.width, w);
        ASSERT_EQ(png.height, h);
        const int sw = engine.GetScreen().Width(), sh = engine.GetScreen().Height();
        EXPECT_EQ(sh, h);
        EXPECT_NEAR(static_cast<double>(sw) / sh, 9.0 / 16.0, 0.005) << "not stretched";
        const int left = (w - sw) / 2;
        // Both sides one flat colour, the column full of the game.
        EXPECT_EQ(Colours(png, 0, 0, left - 1, h), 1u);
        EXPECT_EQ(Colours(png, left + sw + 1, 0, w, h), 1u);
        EXPECT_GT(Colours(png, left, 0, left + sw, h), 200u);
        const Average sky = Mean(png, left, 0, left + sw, h / 24);
        EXPECT_GT(sky.b, sky.r + 20);
        // The coin counter in the column's top right corner, as on a phone.
        const float k = static_cast<float>(sh) / Screen::DEFAULT_HEIGHT;
        EXPECT_GT(Colours(png, left + sw - static_cast<int>(270 * k), static_cast<int>(20 * k),
                          left + sw - static_cast<int>(20 * k), static_cast<int>(75 * k)),
                  20u);
        // Every upgrade button inside the column and drawn there (not the sides' fill).
        ASSERT_FALSE(upgrades.empty());
        const uint8_t* fill = png.At(0, 0);
        for (const BotView::Upgrade& u : upgrades) {
            EXPECT_GT(u.at.x, 0);
            EXPECT_LT(u.at.x, sw);
            EXPECT_GT(u.at.y, 0);
            EXPECT_LT(u.at.y, sh);
            const uint8_t* p =
                png.At(left + static_cast<int>(u.at.x), sh - 1 - static_cast<int>(u.at.y));
            EXPECT_FALSE(p[0] == fill[0] && p[1] == fill[1] && p[2] == fill[2]);
        }
    }
}

} // namespace

namespace {

// Escape closes a full-screen ad once a tap on its close button would, and not before; the ring
// sits on the close button meanwhile. The ads run on the engine's clock, as in the program.
TEST_F(WindowTest, EscapeClosesAnAdOnceItCanBeClosed) {
    LocalAdNetwork network{{.fillRate = 1,
                            .minLatencySeconds = 0.05f,
                            .maxLatencySeconds = 0.1f,
                            .steppedClock = true}};
    Engine engine;
    Prefs::Install(engine, store);
    AdNetworks::Scope ads{engine, network, "test-key"};
    engine.AddSystem<AdNetworkClock>(engine, network);
    std::ostringstream out;
    PlaySession session(engine, out);
    session.WatchAds(network);
    AdOverlayView::InstallTouches(engine, Input::Install(engine), network);
    engine.GetScene().LoadSceneNow("GameScene");
    std::string error;
    RenderSystem* render = RenderSystem::Open(engine, {}, error);
    ASSERT_NE(render, nullptr) << error;
    AdOverlayView::Attach(*render, network);
    WindowControls::Attach(engine, *render, &network);
    // Undrawn frames: the window's events still come in at each frame's input phase.
    engine.SetFrameDraw(FrameDraw::Later);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) session.RunFrame();
    };
    auto escape = [&] {
        SDL_Event e{};
        e.key.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&e);
        e.key.type = SDL_KEYUP;
        SDL_PushEvent(&e);
        frames(4);
    };
    network.InitializeSdk();
    frames(10);
    for (int i = 0; i < 20 && !network.IsInterstitialReady("ad"); ++i) {
        network.LoadInterstitial("ad");
        frames(10);
    }
    ASSERT_TRUE(network.IsInterstitialReady("ad"));
    network.ShowInterstitial("ad");
    frames(2);
    ASSERT_EQ(network.Snapshot().overlay.kind, AdOverlayKind::Interstitial);
    escape();
    EXPECT_EQ(network.Snapshot().overlay.kind, AdOverlayKind::Interstitial)
        << "not before its countdown";
    EXPECT_FALSE(render->Controller().ShowsRing()) << "nothing to focus on the ad yet";
    for (int i = 0; i < 600 && !session.AdCloseTapPoint(); ++i) frames(1);
    ASSERT_TRUE(session.AdCloseTapPoint());
    frames(1);
    ASSERT_TRUE(render->Controller().ShowsRing());
    const Vec2 close = render->Controller().Focus().Focused()->Center();
    EXPECT_EQ(close.x, session.AdCloseTapPoint()->x);
    EXPECT_EQ(close.y, session.AdCloseTapPoint()->y);
    escape();
    EXPECT_EQ(network.Snapshot().overlay.kind, AdOverlayKind::None);
}

// Pixels of a region (rows from the top) that `match`.
template <class F>
int Count(const Png& png, int x0, int y0, int x1, int y1, F match) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(png.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(png.width, x1); ++x) n += match(png.At(x, y));
    return n;
}
bool Gold(const uint8_t* p) { return p[0] > 200 && p[1] > 150 && p[2] < 110; }
// The mean of a small box round a screen point (bottom-left origin, as the engine gives them).
Average Around(const Png& png, Vec3 at, int r = 3) {
    const int x = static_cast<int>(at.x), y = png.height - 1 - static_cast<int>(at.y);
    return Mean(png, x - r, y - r, x + r + 1, y + r + 1);
}

// Game frames in batches of `frames`, so the window draws once a batch; a test draws its
// pictures itself, at the frame it wants them.
bool InBatches(const std::function<bool()>& step, int frames = 16) {
    for (int i = 0; i < frames; ++i)
        if (!step()) return false;
    return true;
}

// The throw's feedback as the window draws it, in one upgraded play with a best of 14 m
// before it: the speed ring half full and full, the best's flag on the course, a break's
// shake (the same frame drawn with and without it), "GOAL!" in flight and "NEW BEST" on the
// result.
TEST_F(WindowTest, TheThrowsFeedbackIsDrawn) {
    store.SetFloat(BestDistance::BEST_DISTANCE_KEY, 14);
    store.SetInt(GameSceneKeys::SPIN_LEVEL, 30);
    store.SetInt(GameSceneKeys::FUEL_LEVEL, 30);
    Engine engine;
    Prefs::Install(engine, store);
    std::ostringstream out;
    PlaySession session(engine, out);
    engine.GetScene().LoadSceneNow("GameScene");
    RenderSystem* render = nullptr;
    auto file = [&](const char* name) { return dir.File(name); };
    auto shoot = [&](const char* name) {
        render->RequestScreenshot(file(name));
        render->Render(1);
    };
    struct Seen {
        Vec3 litSegment, darkSegment, pennant, cameraAtShake;
        bool shaken = false, goal = false, result = false;
        int goalWait = -1, resultWait = -1;
    } seen;
    int g = -1; // frames of the game scene
    auto step = [&] {
        session.RunFrame();
        if (!session.InGame()) return true;
        ++g;
        Scene& scene = engine.GetScene();
        GameSequencer* sequencer = scene.FindFirstActive<GameSequencer>();
        GamePlayer* player = sequencer->GamePlayerInstance();
        ScriptedTouchSource& finger = session.Finger();
        if (g == 30) finger.Press(270, 300);
        if (g > 30 && g <= 240) finger.MoveTo(g % 2 ? 230.0f : 310.0f, 300);
        if (g == 241) finger.Release();
        const Camera* camera = Camera::Main(scene);
        if (g == 130 || g == 236) {
            // Segments on either side: 6 of 24 round (lit from half full), and 18.
            SpeedRing* ring = player->GetObject().GetComponentInChildren<SpeedRing>();
            std::vector<const MeshRenderer*> segments;
            for (const auto& c : ring->GetObject().Components())
                if (auto* m = dynamic_cast<const MeshRenderer*>(c.get())) segments.push_back(m);
            EXPECT_EQ(segments.size(), static_cast<size_t>(SpeedRing::SEGMENTS));
            if (segments.size() < 24) return false;
            seen.litSegment = camera->WorldToScreenPoint(segments[6]->WorldCenter());
            seen.darkSegment = camera->WorldToScreenPoint(segments[18]->WorldCenter());
            if (g == 130) {
                EXPECT_NEAR(ring->LitSegments(), SpeedRing::SEGMENTS / 2, 1);
                Transform* flag = nullptr;
                for (Transform* t : player->GetStage()->GetTransform().Children())
                    if (t->GetObject().Name() == "BestFlag") flag = t;
                EXPECT_NE(flag, nullptr);
                if (!flag) return false;
                seen.pennant = camera->WorldToScreenPoint(flag->Position() + Vec3{1.7f, 7.9f, 0});
                shoot("ring-half.png");
            } else {
                EXPECT_TRUE(ring->IsFull());
                shoot("ring-full.png");
            }
        }
        ThrowedObject* weapon = player->_thrower->WeaponInstance();
        const bool thrown = weapon && weapon->Rb() && !weapon->Rb()->IsKinematic();
        if (thrown && g > 241 && g < 250) finger.Press(270, 300); // boost throughout
        ViewShake* shake = scene.FindFirstActive<ViewShake>();
        ViewOffset* offset = camera->GetObject().GetComponent<ViewOffset>();
        if (thrown && !seen.shaken && shake->Amplitude() > 0.3f) {
            seen.shaken = true;
            seen.cameraAtShake = camera->GetTransform().Position();
            shoot("shake.png");
            const Vec3 kept = offset->Offset();
            offset->SetOffset({});
            shoot("still.png");
            offset->SetOffset(kept);
            EXPECT_EQ(camera->GetTransform().Position().z, seen.cameraAtShake.z);
        }
        GoalCelebration* goal = scene.FindFirstActive<GoalCelebration>();
        if (goal->Celebrations() == 1 && seen.goalWait < 0) seen.goalWait = 12;
        if (seen.goalWait > 0 && --seen.goalWait == 0) {
            seen.goal = true;
            shoot("goal.png");
        }
        ResultView* result = sequencer->_resultView.Get();
        if (result->GetObject().ActiveSelf() && seen.resultWait < 0) seen.resultWait = 30;
        if (seen.resultWait > 0 && --seen.resultWait == 0) {
            seen.result = true;
            shoot("newbest.png");
        }
        return !seen.result && g < 60 * 60;
    };
    const int code = RunWindowed(engine, {.runFrame = [&] { return InBatches(step); },
                                          .touchesFromWindow = false,
                                          .pacing = WindowPacing::Lockstep,
                                          .frameRateCap = 0,
                                          .onOpen = [&](RenderSystem& r) { render = &r; }});
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(seen.shaken) << "no break shook the view";
    ASSERT_TRUE(seen.goal) << "the flight never passed the goal";
    ASSERT_TRUE(seen.result);

    // The ring: half full lights one side only; full lights both.
    const Png half = LoadPng(file("ring-half.png")), full = LoadPng(file("ring-full.png"));
    ASSERT_GT(half.width, 0);
    auto bright = [](Average a) { return a.r + a.g + a.b; };
    EXPECT_GT(bright(Around(half, seen.litSegment)), bright(Around(half, seen.darkSegment)) + 90);
    EXPECT_GT(bright(Around(full, seen.darkSegment)), bright(Around(half, seen.darkSegment)) + 90);
    // The best's pennant, purple on the course ahead.
    const Average pennant = Around(half, seen.pennant, 2);
    EXPECT_GT(pennant.b, pennant.g + 40);
    // The shake moves the whole drawn view; nothing else differs between the two drawings.
    const Png shaken = LoadPng(file("shake.png")), still = LoadPng(file("still.png"));
    int differ = 0;
    for (size_t i = 0; i < shaken.rgba.size(); i += 4)
        differ += std::abs(shaken.rgba[i] - still.rgba[i]) > 24;
    EXPECT_GT(differ, shaken.width * shaken.height / 50) << "the shake moved the picture";
    // "GOAL!" in gold across the upper middle; "NEW BEST" in gold on the result.
    const Png goal = LoadPng(file("goal.png"));
    EXPECT_GT(
        Count(goal, goal.width / 5, goal.height / 5, goal.width * 4 / 5, goal.height * 2 / 5, Gold),
        800);
    const Png best = LoadPng(file("newbest.png"));
    EXPECT_GT(Count(best, best.width / 4, best.height * 3 / 10, best.width * 3 / 4,
                    best.height * 45 / 100, Gold),
              2000);
}

// A near miss that is also a new best: the result says "NEW BEST" and "2.30 m short".
TEST_F(WindowTest, ANearMissSaysHowShortOnTheResult) {
    store.SetFloat(BestDistance::BEST_DISTANCE_KEY, 20);
    Engine engine;
    Prefs::Install(engine, store);
    std::ostringstream out;
    PlaySession session(engine, out);
    engine.GetScene().LoadSceneNow("GameScene");
    const std::string shot = dir.File("short.png");
    RenderSystem* render = nullptr;
    ResultView* result = nullptr;
    int g = -1;
    auto step = [&] {
        session.RunFrame();
        if (!session.InGame()) return true;
        ++g;
        if (g == 10) {
            // The panel as a play's end shows it, over the flight's
            // screen.
            GameSequencer* sequencer = engine.GetScene().FindFirstActive<GameSequencer>();
            GamePlayer* player = sequencer->GamePlayerInstance();
            player->_navToPlayView->Hide();
            player->_totalCoinText->Hide();
            player->_levelUpGroup->Deactivate();
            result = sequencer->_resultView.Get();
            result->Show(47.7, false);
        }
        if (g == 40) {
            render->RequestScreenshot(shot);
            render->Render(1);
        }
        return g < 40;
    };
    const int code = RunWindowed(engine, {.runFrame = [&] { return InBatches(step); },
                                          .touchesFromWindow = false,
                                          .pacing = WindowPacing::Lockstep,
                                          .frameRateCap = 0,
                                          .onOpen = [&](RenderSystem& r) { render = &r; }});
    ASSERT_EQ(code, 0);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->_shortText->GetText(), "2.30 m short");
    EXPECT_TRUE(result->_newBestObject->ActiveSelf());
    const Png png = LoadPng(shot);
    ASSERT_GT(png.width, 0);
    auto inRect = [&](const SceneObject& o, auto match) {
        const std::optional<Rect> r = UI::ScreenRect(o);
        if (!r) return 0;
        return Count(png, static_cast<int>(r->x), png.height - static_cast<int>(r->YMax()),
                     static_cast<int>(r->XMax()), png.height - static_cast<int>(r->y), match);
    };
    EXPECT_GT(inRect(result->_shortText->GetObject(),
                     [](const uint8_t* p) { return p[0] > 200 && p[1] > 110 && p[1] < 200; }),
              200)
        << "the near miss's orange line";
    EXPECT_GT(inRect(*result->_newBestObject, Gold), 5000) << "the gold badge";
}

} // namespace
