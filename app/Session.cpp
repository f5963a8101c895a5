#include "app/Session.h"

#include "app/AdOverlayView.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedTouchSource.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"
#include "game/economy/LevelUpBtn.h"
#include "game/economy/LevelUpGroupManager.h"
#include "game/economy/LevelUpManager.h"
#include "game/gameflow/GameSequencer.h"
#include "game/scenes/Scenes.h"
#include "game/views/ResultView.h"
#include "platform/ads/LocalAdNetwork.h"

namespace {
// Went up in the frame between the two looks: none before, or a fresh countdown (the last one
// closed and a new one came in the same frame).
bool InterstitialWentUp(const AdOverlay& before, const AdOverlay& after) {
    return after.kind == AdOverlayKind::Interstitial &&
           (before.kind != AdOverlayKind::Interstitial || after.secondsLeft > before.secondsLeft);
}
// The session's screen as the bot reads it, each part worked out when asked.
class SessionView final : public BotView {
public:
    SessionView(const PlaySession& session, bool adOnScreen)
        : _session(&session), _adOnScreen(adOnScreen) {}
    std::optional<Vec3> NextButton() const override { return _session->NextButtonTapPoint(); }
    std::vector<Upgrade> Upgrades() const override { return _session->UpgradeButtons(); }
    bool AdOnScreen() const override { return _adOnScreen; }
    std::optional<Vec3> AdCloseButton() const override { return _session->AdCloseTapPoint(); }

private:
    const PlaySession* _session;
    bool _adOnScreen;
};
} // namespace

PlaySession::PlaySession(Engine& engine, std::ostream& out)
    : _engine(&engine), _finger(&Input::Install(engine).EmplaceSource<ScriptedTouchSource>(engine)),
      _report(out, engine.GetTime()) {
    UISystem::Install(engine);
    Scene& scene = engine.GetScene();
    scene.LoadSceneNow(RegisterScenes(scene));
}

void PlaySession::UseBot(uint64_t seed, BotStyle style) {
    _bot.emplace(*_finger, _engine->GetScreen(), seed, style);
}

void PlaySession::WatchAds(const LocalAdNetwork& ads) {
    _ads = &ads;
    // A full-screen ad covers the whole screen: its own close button is the only control, and
    // nothing under it, button or play field, takes a tap.
    if (UISystem* ui = _engine->GetSystem<UISystem>())
        ui->SetCover([&ads](Vec2) { return ads.Snapshot().overlay.kind != AdOverlayKind::None; });
}

std::optional<Vec3> PlaySession::NextButtonTapPoint() const {
    if (!_sequencer || !_sequencer->_resultView) return std::nullopt;
    Button* next = _sequencer->_resultView->NextButton();
    if (!next || !UI::IsVisible(next->GetObject())) return std::nullopt;
    return UI::TapPoint(*next);
}

std::vector<BotView::Upgrade> PlaySession::UpgradeButtons() const {
    std::vector<BotView::Upgrade> out;
    GamePlayer* player = _sequencer ? _sequencer->GamePlayerInstance() : nullptr;
    LevelUpGroupManager* group = player ? player->_levelUpGroup.Get() : nullptr;
    if (!group || !group->_levelUpGroupPanel || !UI::IsVisible(*group->_levelUpGroupPanel))
        return out;
    for (const Ref<LevelUpManager>& mng : group->_levelUpMngs) {
        LevelUpBtn* view = mng ? mng->_levelUpBtn.Get() : nullptr;
        Button* button = view ? view->_button.Get() : nullptr;
        if (!button || !UI::IsVisible(button->GetObject())) continue;
        out.push_back({.at = UI::TapPoint(*button),
                       .interactable = button->Interactable(),
                       .offersAd = view->_adPanel && UI::IsVisible(*view->_adPanel),
                       .settling = view->IgnoresTaps()});
    }
    return out;
}

std::optional<Vec3> PlaySession::AdCloseTapPoint() const {
    // The network's clock catches up with this reading at the coming frame's input step.
    if (!_ads || !_ads->CountdownOverBy(_engine->GetTime().RealSinceStart())) return std::nullopt;
    const Screen& screen = _engine->GetScreen();
    const Vec2 c = AdOverlayView::CloseButton(screen.Width(), screen.Height()).Center();
    return Vec3{c.x, c.y, 0};
}

void PlaySession::RunFrame() {
    const AdOverlay before = _ads ? _ads->Snapshot().overlay : AdOverlay{};
    if (_bot && _sequencer)
        _bot->BeforeFrame(_report, SessionView(*this, before.kind != AdOverlayKind::None));
    _engine->RunFrame();
    // What this frame did is not on disk: no play line may claim it.
    if (const PrefsStore* prefs = Prefs::Find(*_engine); prefs && prefs->Failed()) return;
    if (!_sequencer) _sequencer = _engine->GetScene().FindFirstActive<GameSequencer>();
    if (!_sequencer) return;
    if (_ads && InterstitialWentUp(before, _ads->Snapshot().overlay))
        _report.NoteInterstitialShown();
    _report.Follow(*_sequencer);
}
