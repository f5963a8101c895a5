/*
 * Draws the ad network's banner and full-screen ad, and keeps the touches an ad takes away from
 * the play. Attach paints a fresh snapshot of the network at every drawing. InstallTouches adds a
 * system that remembers which fingers went down under an ad, and a hook that reports those fingers
 * as being over the UI. Painting and tapping share CanClose and CloseButton, so the place that
 * takes the tap is the place where the X is drawn.
 */
#include "app/AdOverlayView.h"

#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/backend/RenderSystem.h"
#include "engine/ui/UI.h"
#include "platform/ads/LocalAdNetwork.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace AdOverlayView {
namespace {
// A rewarded ad passes whatever its closeButtonShown says; with no ad up the answer is false.
bool CanClose(const AdOverlay& ad) {
    return ad.kind == AdOverlayKind::Rewarded ||
           (ad.kind == AdOverlayKind::Interstitial && ad.closeButtonShown);
}

// Polled right after the touches of the frame are known, before the play reads them.
class AdTouches : public EngineSystem {
public:
    explicit AdTouches(LocalAdNetwork& network) : _network(network) {}
    SystemSlot Slot() const override { return SystemSlot::AdTouches; }

    void PollInput() override {
        // Fingers lifted last frame are free again.
        std::erase_if(_held, [](const Held& h) { return h.lifted; });
        // Taken once, before the loop: after a tap closes the ad, later touches of the same frame
        // still count as begun under it.
        const AdScreen screen = _network.Snapshot();
        const bool adUp = screen.overlay.kind != AdOverlayKind::None;
        const Rect close = CloseButton(Screen::Width(), Screen::Height());
        bool closed = false;
        for (const Touch& t : Input::Touches()) {
            Held* held = Find(t.fingerId);
            if (t.phase == TouchPhase::Began && adUp && !held) {
                _held.push_back({t.fingerId, false});
                // Looked up again because push_back may move the entries; the pointer is good only
                // until the vector next changes.
                held = &_held.back();
                if (!closed && CanClose(screen.overlay) &&
                    close.Contains({t.position.x, t.position.y}))
                    closed = _network.Close();
            }
            // Runs with or without an ad up, since a finger can outlast the ad it closed;
            // unmarked, its id would stay held for good.
            if (held && (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled))
                held->lifted = true;
        }
        // On the stepped clock the hidden event would wait for the next frame's advance; the
        // countdown's own events come out before the frame that follows them, and so does this.
        if (closed && _network.SteppedClock()) _network.AdvanceTo(_network.Now());
    }

    // Counts lifted fingers too, so the play doesn't see the release of a touch that was the ad's.
    bool Holds(int fingerId) const {
        for (const Held& h : _held)
            if (h.fingerId == fingerId) return true;
        return false;
    }

private:
    struct Held {
        int fingerId = 0;
        bool lifted = false; // still the ad's in the frame it lifts
    };
    Held* Find(int fingerId) {
        for (Held& h : _held)
            if (h.fingerId == fingerId) return &h;
        return nullptr;
    }

    LocalAdNetwork& _network;
    // One entry per finger id at most: PollInput adds a finger only when Find has no entry for it.
    std::vector<Held> _held;
};

void Paint(OverlayPainter& p, const AdScreen& screen) {
    const float w = static_cast<float>(p.ScreenWidth());
    const float h = static_cast<float>(p.ScreenHeight());
    // Pixels per unit of a 1080 x 1920 layout, by the tighter side: 540 x 1920 gives min(0.5, 1) =
    // 0.5, so the 96-unit title is 48 pixels.
    const float unit = std::min(w / 1080.0f, h / 1920.0f);
    if (screen.banner.visible) {
        const Rect strip = BannerStrip(p.ScreenWidth(), p.ScreenHeight(), screen.banner.height);
        p.FillRect(strip, {0, 0, 0, 1});
        p.DrawText("SAW FLING  -  fling further with upgrades!", strip, strip.height * 0.32f,
                   {1, 0.85f, 0.2f, 1});
    }
    const AdOverlay& ad = screen.overlay;
    if (ad.kind == AdOverlayKind::None) return;
    p.FillRect({0, 0, w, h}, {0.08f, 0.1f, 0.16f, 0.96f});
    p.FillRect({w * 0.1f, h * 0.35f, w * 0.8f, h * 0.3f}, {0.98f, 0.55f, 0.1f, 1}, 24 * unit);
    p.DrawText("SAW FLING PRO", {w * 0.1f, h * 0.5f, w * 0.8f, h * 0.12f}, 96 * unit, {1, 1, 1, 1});
    p.DrawText(ad.kind == AdOverlayKind::Rewarded ? "Watch to level up for free"
                                                  : "A house ad between plays",
               {w * 0.1f, h * 0.38f, w * 0.8f, h * 0.1f}, 48 * unit, {1, 1, 1, 1});
    std::string status;
    // Rounded up, so 4.2 s left reads 5 and 0 appears only once the time has run out; a negative
    // remainder counts as 0.
    const int left = static_cast<int>(std::ceil(std::max(0.0f, ad.secondsLeft)));
    if (ad.kind == AdOverlayKind::Rewarded)
        status = ad.rewardGranted ? "Reward granted" : "Reward in " + std::to_string(left) + " s";
    else if (!ad.closeButtonShown)
        status = "Close in " + std::to_string(left) + " s";
    // The status is empty for an interstitial that can already be closed.
    p.DrawText(status, {0, h * 0.2f, w, h * 0.08f}, 48 * unit, {1, 1, 1, 0.9f});
    if (CanClose(ad)) {
        Rect close = CloseButton(p.ScreenWidth(), p.ScreenHeight());
        p.FillRect(close, {1, 1, 1, 0.9f}, close.width * 0.5f);
        p.DrawText("X", close, close.height * 0.6f, {0.1f, 0.1f, 0.1f, 1});
    }
}
} // namespace

Rect BannerStrip(int screenWidth, int screenHeight, float heightUnits) {
    const float unit = std::min(screenWidth / 1080.0f, screenHeight / 1920.0f);
    // Full width, with only the height scaled: 100 units on a 540 x 1920 screen make a strip 50
    // pixels tall.
    return {0, 0, static_cast<float>(screenWidth), heightUnits * unit};
}

Rect CloseButton(int screenWidth, int screenHeight) {
    const float size = std::min(screenWidth, screenHeight) * 0.12f;
    // The factor 1.3 leaves a gap of 0.3 of the size at the top and right: on 1080 x 1920 the size
    // is 129.6 and the gap about 39 pixels.
    return {screenWidth - size * 1.3f, screenHeight - size * 1.3f, size, size};
}

void Attach(RenderSystem& render, LocalAdNetwork& network) {
    // The network is captured by reference, so it must outlive the drawing.
    render.AddOverlay([&network](OverlayPainter& p) { Paint(p, network.Snapshot()); });
}

void InstallTouches(Engine& engine, Input& input, LocalAdNetwork& network) {
    AdTouches& touches = engine.AddSystem<AdTouches>(network);
    // The first test covers every finger while an ad is up, even one put down before it; Holds
    // covers those still down after it has gone. The hook keeps references to the network and the
    // system, so both must live as long as it can be called.
    input.SetPointerOverUIHook([&network, &touches](int fingerId, Vec3 p) {
        return network.Snapshot().overlay.kind != AdOverlayKind::None || touches.Holds(fingerId) ||
               UI::IsPointerOverUI({p.x, p.y});
    });
}
} // namespace AdOverlayView
