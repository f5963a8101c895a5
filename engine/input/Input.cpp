#include "engine/input/Input.h"

#include "engine/core/Assert.h"
#include "engine/core/Time.h"

namespace {
Input* gInput = nullptr;
const std::vector<Touch> NO_TOUCHES;
} // namespace

Input::Input() {
    SF_ASSERT(gInput == nullptr, "one input system at a time");
    gInput = this;
}

Input::~Input() {
    if (gInput == this) gInput = nullptr;
}

Input& Input::Install(Engine& engine) {
    if (Input* existing = engine.GetSystem<Input>()) return *existing;
    return engine.AddSystem<Input>();
}

Input* Input::Current() { return gInput; }

int Input::TouchCount() { return gInput ? static_cast<int>(gInput->_touches.size()) : 0; }

Touch Input::GetTouch(int index) {
    SF_ASSERT(index >= 0 && index < TouchCount(), "touch index out of range");
    if (index < 0 || index >= TouchCount()) return {};
    return gInput->_touches[static_cast<size_t>(index)];
}

const std::vector<Touch>& Input::Touches() { return gInput ? gInput->_touches : NO_TOUCHES; }

Vec3 Input::PointerPosition() { return gInput ? gInput->_pointerPosition : Vec3{}; }

bool Input::IsPointerOverUI(int fingerId) {
    if (!gInput || !gInput->_pointerOverUI) return false;
    Vec3 position = gInput->_pointerPosition;
    for (const Touch& t : gInput->_touches)
        if (t.fingerId == fingerId) position = t.position;
    return gInput->_pointerOverUI(fingerId, position);
}

void Input::SetSource(std::unique_ptr<TouchSource> source) { _source = std::move(source); }

void Input::SetPointerOverUIHook(PointerOverUIHook hook) { _pointerOverUI = std::move(hook); }

void Input::PollInput() {
    _touches.clear();
    // The clocks advance after this hook, so the frame being started is one past the count.
    if (_source) _source->Poll(Time::FrameCount() + 1, _touches);
    if (!_touches.empty()) _pointerPosition = _touches.front().position;
}
