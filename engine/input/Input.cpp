/*
 * Registers itself as the engine's Input service and, on every PollInput, replaces the touch list
 * with what the source reports for the frame about to start. The touch queries answer from that
 * list until the next poll.
 */
#include "engine/input/Input.h"

#include "engine/core/Assert.h"

Input::Input(Engine& engine) : _engine(&engine) {
    SF_ASSERT(engine.Services().Find<Input>() == nullptr, "one input system per engine");
    engine.Services().Set<Input>(*this);
}

Input::~Input() {
    // Only the registered instance withdraws the service; destroying any other leaves it in place.
    if (_engine->Services().Find<Input>() == this) _engine->Services().Remove<Input>();
}

Input& Input::Install(Engine& engine) {
    if (Input* existing = Find(engine)) return *existing;
    return engine.AddSystem<Input>(engine);
}

Input* Input::Find(const Engine& engine) { return engine.Services().Find<Input>(); }

Touch Input::GetTouch(int index) const {
    SF_ASSERT(index >= 0 && index < TouchCount(), "touch index out of range");
    if (index < 0 || index >= TouchCount()) return {};
    return _touches[static_cast<size_t>(index)];
}

bool Input::IsPointerOverUI(int fingerId) const {
    if (!_pointerOverUI) return false;
    // A finger without a touch this frame is tested at the primary pointer's last position.
    Vec3 position = _pointerPosition;
    for (const Touch& t : _touches)
        if (t.fingerId == fingerId) position = t.position;
    return _pointerOverUI(fingerId, position);
}

void Input::SetSource(std::unique_ptr<TouchSource> source) { _source = std::move(source); }

void Input::SetPointerOverUIHook(PointerOverUIHook hook) { _pointerOverUI = std::move(hook); }

void Input::PollInput() {
    // Cleared even without a source, so old touches don't linger.
    _touches.clear();
    // The clocks advance after this hook, so the frame being started is one past the count.
    if (_source) _source->Poll(_engine->GetTime().FrameCount() + 1, _touches);
    if (!_touches.empty()) _pointerPosition = _touches.front().position;
}
