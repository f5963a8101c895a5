/*
 * Reaches the scene, engine, clocks and screen through the owning object, and hands timed work to
 * the scene's routines. RegisterMethod builds a list of names; Invoke and CancelInvoke turn a name
 * into its index there and pass that on. The accessors and routine calls dereference _object,
 * which starts null, so they must wait until it is set.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeName.h"

Transform& Component::GetTransform() const { return _object->GetTransform(); }
Scene& Component::GetScene() const { return _object->GetScene(); }
Engine& Component::GetEngine() const { return _object->GetScene().GetEngine(); }
Time& Component::GetTime() const { return GetEngine().GetTime(); }
Screen& Component::GetScreen() const { return GetEngine().GetScreen(); }

void Component::Update() { _noFrameStep = true; }

std::string Component::TypeName() const { return TypeNameOf(typeid(*this)); }

RoutineHandle Component::StartRoutine(Routine routine) {
    // A refused routine is dropped before its first step, and the caller gets a default handle.
    if (_destroyed || !_object->ActiveInHierarchy()) {
        Log::Error("StartRoutine: " + TypeName() + " on \"" + _object->Name() +
                   "\" cannot run routines while its object is inactive or destroyed");
        return {};
    }
    return _object->GetScene().GetRoutines().Start(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (handle) _object->GetScene().GetRoutines().Stop(handle);
}

void Component::StopAllRoutines() { _object->GetScene().GetRoutines().StopOwnedBy(*this); }

void Component::RegisterMethod(std::string name, std::function<void()> method) {
    // Delayed calls are scheduled by index, so entries must keep their positions while any call is
    // pending.
    _methods.push_back({std::move(name), std::move(method)});
}

void Component::Invoke(std::string_view name, float delaySeconds) {
    for (size_t i = 0; i < _methods.size(); ++i) {
        if (_methods[i].name == name) {
            _object->GetScene().GetRoutines().Invoke(*this, i, delaySeconds);
            return;
        }
    }
    Log::Error("Invoke: " + TypeName() + " has no method named \"" + std::string(name) + "\"");
}

void Component::CancelInvoke(std::string_view name) {
    // Unlike Invoke, which stops at the first match, this goes through every entry with the name;
    // an unknown name is silently ignored.
    for (size_t i = 0; i < _methods.size(); ++i)
        if (_methods[i].name == name) _object->GetScene().GetRoutines().CancelInvoke(*this, i);
}
