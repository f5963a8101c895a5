/*
 * Stores clips in a vector, measuring each one's loudness block by block as it is added, and looks
 * them up by one-based id.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Assert.h"

#include <cmath>

ClipId ClipBank::Add(std::string name, std::vector<float> samples) {
    SF_ASSERT(_clips.size() < UINT16_MAX - 1, "too many clips");
    AudioClip clip{.name = std::move(name), .samples = std::move(samples), .loudness = {}};
    for (size_t at = 0; at < clip.samples.size(); at += LOUDNESS_BLOCK) {
        const size_t end = std::min(clip.samples.size(), at + LOUDNESS_BLOCK);
        double sum = 0;
        for (size_t i = at; i < end; ++i) sum += double(clip.samples[i]) * clip.samples[i];
        // The last block divides by its own length: 1500 samples give blocks of 1024 and 476.
        clip.loudness.push_back(static_cast<float>(std::sqrt(sum / double(end - at))));
    }
    _clips.push_back(std::move(clip));
    return static_cast<ClipId>(_clips.size());
}

const AudioClip* ClipBank::Get(ClipId id) const {
    if (id == 0 || id > _clips.size()) return nullptr;
    return &_clips[id - 1];
}
