// How the game reaches the sound service: this one function, so the way it is found can change
// in one place.
#pragma once

class AudioSystem;

// The running engine's sound service; null when it has none (tests without sound).
AudioSystem* SoundService();
