// The window on a virtual display: the game drawn and photographed, window events turned into
// touches, pause notices and a quit request.
#include "tests/support/VirtualDisplay.h"

#include "app/AdOverlayView.h"
#include "app/Session.h"
#include "app/WindowRunner.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedTouchSource.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/backend/RenderSystem.h"
#include "engine/ui/UI.h"
#include "game/ads/MediationManager.h"
#include "game/economy/LevelUpBtn.h"
#include "game/economy/LevelUpGroupManager.h"
#include "game/economy/LevelUpManager.h"
#include "game/economy/TotalCoin.h"
#include "game/gameflow/GameSequencer.h"
#include "game/scenes/GameScene.h"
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
        ASSERT_EQ(png.width, engine.GetScreen().Width());
        ASSERT_EQ(png.height, engine.GetScreen().Height());
        const Rect strip =
            AdOverlayView::BannerStrip(png.width, png.height, network.Snapshot().banner.height);
        // The strip is there and black.
        const Average banner = Mean(png, 0, png.height - 2, png.width, png.height);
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
            const Average bottom = Mean(png, static_cast<int>(r->x + r->width * 0.25f), row,
                                        static_cast<int>(r->x + r->width * 0.75f), row + 1);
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
