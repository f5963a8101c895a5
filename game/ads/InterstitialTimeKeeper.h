// Paces interstitials: a wait of the remote "InterstitialWaitingTime" seconds of game time during
// which none may be tried. Held from construction until the first wait has run out, so nothing
// shows before the game has started one. Survives scene changes.
#pragma once

#include "engine/core/Routine.h"
#include "game/foundation/SingletonBehaviour.h"

class InterstitialTimeKeeper : public SingletonBehaviour<InterstitialTimeKeeper> {
public:
    bool IsWaiting() const { return _isWaiting; }
    // Starts a fresh wait; also the fall-back action of an interstitial that was not shown.
    // A wait still running is not stopped.
    void StartTimer();

protected:
    void Start() override;

private:
    // The remote waiting time in seconds.
    float WaitingTime() const;
    Routine _UpdateOnWaiting();

    float _time = 0;
    bool _isWaiting = true;
    RoutineHandle UpdateOnWaiting;
};
