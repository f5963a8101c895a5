// Sounds as the mixer plays them: mono float samples at the mixer's rate, made once at start-up
// and never changed while a device plays them. A bank holds them by small ids.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr int AUDIO_SAMPLE_RATE = 48000;

// An index into a clip bank; 0 is no clip.
using ClipId = uint16_t;

struct AudioClip {
    std::string name;
    std::vector<float> samples; // mono, AUDIO_SAMPLE_RATE, roughly -1..1
    // RMS of each LOUDNESS_BLOCK samples: how loud the clip is where a voice stands in it, for
    // choosing which voice to steal.
    std::vector<float> loudness;
};

class ClipBank {
public:
    static constexpr size_t LOUDNESS_BLOCK = 1024;

    // Adds a clip and returns its id (1, 2, ...). Only before the bank is handed to a mixer.
    ClipId Add(std::string name, std::vector<float> samples);
    // Null for 0 or an unknown id.
    const AudioClip* Get(ClipId id) const;
    size_t Size() const { return _clips.size(); }

private:
    std::vector<AudioClip> _clips;
};
