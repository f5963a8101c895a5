// The every-frame tick: emits once per frame after the per-frame steps (frame phase 6), to each
// subscriber the number of ticks it has had before (0, 1, 2, ...). Ticks with `engine`'s frames.
#pragma once

#include "engine/reactive/Observable.h"

#include <cstdint>

class Engine;

Observable<uint64_t> EveryUpdate(Engine& engine);
