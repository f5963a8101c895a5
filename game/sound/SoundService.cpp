#include "game/sound/SoundService.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

AudioSystem* SoundService() {
    Engine* engine = Engine::Current();
    return engine ? engine->GetSystem<AudioSystem>() : nullptr;
}
