// How the game reaches the sound service: this one function, so the way it is found can change
// in one place.
#pragma once

class AudioSystem;
class Component;

// The sound service of the component's engine; null when it has none (tests without sound).
AudioSystem* SoundService(const Component& component);
