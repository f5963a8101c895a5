/*
 * Looks the audio system up afresh on each call, keeping no pointer.
 */
#include "game/sound/SoundService.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"

AudioSystem* SoundService(const Component& component) {
    return component.GetEngine().GetSystem<AudioSystem>();
}
