// Everything of engine/reactive in one include: values, streams, subscriptions, operators and
// the every-frame tick.
#pragma once

#include "engine/reactive/EventStream.h"
#include "engine/reactive/EveryUpdate.h"
#include "engine/reactive/Observable.h"
#include "engine/reactive/ReactiveValue.h"
#include "engine/reactive/Subscription.h"
