#include "game/economy/PlayTimes.h"

#include "engine/prefs/PrefsStore.h"
#include "game/economy/Counts.h"

void PlayTimes::Awake() {
    _playTimesRP.SetValue(Read());
    // Delivers the loaded count at once, so the key exists from the first run on.
    _playTimesRP.Subscribe([this](int playTimes) { Write(playTimes); }).AddTo(*this);
}

void PlayTimes::Add() { _playTimesRP.SetValue(counts::Add(Value(), 1)); }

int PlayTimes::Read() { return Prefs::Of(GetEngine()).GetInt(PLAY_TIMES_KEY, _initPlayTimes); }

void PlayTimes::Write(int playTimes) { Prefs::Of(GetEngine()).SetInt(PLAY_TIMES_KEY, playTimes); }
