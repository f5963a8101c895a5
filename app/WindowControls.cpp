/*
 * Links the window's controller to the running game. Attach hands the render system callbacks that
 * look up the scene, the camera and the ad state afresh at each call, so nothing here has to be
 * told when a throw or an ad begins. They capture the engine by reference and the ads by pointer,
 * so both must stay alive as long as the callbacks can run.
 */
#include "app/WindowControls.h"

#include "app/AdOverlayView.h"
#include "engine/core/Camera.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/backend/RenderSystem.h"
#include "game/gameflow/GamePlayer.h"
#include "game/gameflow/GameSequencer.h"
#include "game/throw/Thrower.h"
#include "platform/ads/LocalAdNetwork.h"

void ControllerRumble::Play(const Rumble& rumble) {
    _window->Rumble(rumble.lowFrequency, rumble.highFrequency, rumble.milliseconds);
}

namespace WindowControls {

void Attach(Engine& engine, RenderSystem& render, const LocalAdNetwork* ads) {
    render.Controller().SetSpinCentre(
        [&engine, sequencer = Ref<GameSequencer>()]() mutable -> std::optional<Vec3> {
            // The sequencer found is kept between calls, so the scene is searched only while the
            // reference is empty.
            if (!sequencer) sequencer = engine.GetScene().FindFirstActive<GameSequencer>();
            GamePlayer* player = sequencer ? sequencer->GamePlayerInstance() : nullptr;
            Thrower* thrower = player ? player->_thrower.Get() : nullptr;
            const Camera* camera = Camera::Main(engine.GetScene());
            if (!thrower || !camera) return std::nullopt;
            const Vec3 at = camera->WorldToScreenPoint(thrower->GetTransform().Position());
            const Screen& screen = engine.GetScreen();
            // Behind the camera or off the screen: the default middle of the screen does.
            if (at.z <= 0 || at.x < 0 || at.y < 0 || at.x >= screen.Width() ||
                at.y >= screen.Height())
                return std::nullopt;
            // Depth only served the test above. On a 540 by 960 screen, x = 539 passes and x = 540
            // does not.
            return Vec3{at.x, at.y, 0};
        });
    if (!ads) return;
    render.Controller().Focus().SetModal([&engine, ads]() -> std::optional<std::vector<Rect>> {
        // No value means no hold on the focus, while an empty list holds it with nothing to reach.
        if (ads->Snapshot().overlay.kind == AdOverlayKind::None) return std::nullopt;
        // The network's clock catches up with this reading at the coming frame's input step.
        if (!ads->CountdownOverBy(engine.GetTime().RealSinceStart())) return std::vector<Rect>{};
        const Screen& screen = engine.GetScreen();
        return std::vector<Rect>{AdOverlayView::CloseButton(screen.Width(), screen.Height())};
    });
}

} // namespace WindowControls
