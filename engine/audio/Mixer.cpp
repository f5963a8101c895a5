#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace {
// Gains move to their targets over about 5 ms: fast enough to follow a frame's change, slow
// enough not to click.
constexpr float RAMP_SAMPLES = AUDIO_SAMPLE_RATE * 0.005f;
constexpr size_t BLOCK = 256;
// Four octaves up at most: far past any cue, and the fixed-point step stays small.
constexpr float MAX_PITCH = 16;
constexpr float MAX_GAIN = 8;

// A value from the game in [0, most]; not-a-number is 0, so a bad figure is silence, never noise.
float Within(float x, float most) { return x >= 0 ? std::min(x, most) : 0.0f; }

float Ramp(float from, float to, size_t frames) {
    return from + (to - from) * std::min(1.0f, static_cast<float>(frames) / RAMP_SAMPLES);
}

// Close to linear up to about 0.5, then bends smoothly to exactly +-1 at +-1.5: loud moments
// (twenty breaks at once) saturate instead of wrapping or clicking.
float SoftClip(float x) {
    if (x <= -1.5f) return -1;
    if (x >= 1.5f) return 1;
    return x - (4.0f / 27.0f) * x * x * x;
}
} // namespace

Mixer::Mixer(std::shared_ptr<const ClipBank> clips, size_t commandCapacity)
    : _clips(std::move(clips)), _commands(commandCapacity) {}

// ---- Game thread ----------------------------------------------------------------------------

void Mixer::Send(const Command& command) {
    if (!_commands.Push(command)) _dropped.fetch_add(1, std::memory_order_relaxed);
}

VoiceId Mixer::Play(ClipId clip, const VoiceParams& params) {
    if (!_clips->Get(clip)) return 0;
    if (++_nextId == 0) ++_nextId; // 0 stays "none" after a wrap
    Command c{.op = Op::Play,
              .bus = params.bus,
              .clip = clip,
              .flag = params.loop,
              .voice = _nextId,
              .a = params.gain,
              .b = params.pitch,
              .c = std::clamp(params.pan, -1.0f, 1.0f)};
    if (!_commands.Push(c)) {
        _dropped.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    return _nextId;
}

void Mixer::Set(VoiceId voice, float gain, float pitch) {
    if (voice) Send({.op = Op::Set, .voice = voice, .a = gain, .b = pitch});
}

void Mixer::Stop(VoiceId voice, float fadeSeconds) {
    if (voice) Send({.op = Op::Stop, .voice = voice, .a = fadeSeconds});
}

void Mixer::StopAll() { Send({.op = Op::StopAll, .a = 0.02f}); }
void Mixer::SetBusGain(AudioBus bus, float gain) {
    Send({.op = Op::BusGain, .bus = bus, .a = gain});
}
void Mixer::SetBusRate(AudioBus bus, float rate) {
    Send({.op = Op::BusRate, .bus = bus, .a = rate});
}
void Mixer::SetMasterGain(float gain) { Send({.op = Op::Master, .a = gain}); }
void Mixer::SetPaused(bool paused) { Send({.op = Op::Pause, .flag = paused}); }

MixerStats Mixer::Stats() const {
    return {.activeVoices = _activeVoices.load(std::memory_order_relaxed),
            .stolen = _stolen.load(std::memory_order_relaxed),
            .droppedCommands = _dropped.load(std::memory_order_relaxed)};
}

// ---- Audio thread ---------------------------------------------------------------------------

Mixer::Voice* Mixer::Find(VoiceId id) {
    for (Voice& v : _voices)
        if (v.id == id) return &v;
    return nullptr;
}

Mixer::Voice& Mixer::FreeOrStolen() {
    for (Voice& v : _voices)
        if (v.id == 0) return v;
    // Loops are the game's running sounds, so one-shots go first; then the quietest where it
    // stands in its clip, a fading voice counting as silent; then the oldest.
    auto loudness = [](const Voice& v) {
        if (v.stopping) return 0.0f;
        const auto& blocks = v.clip->loudness;
        const size_t at = static_cast<size_t>(v.position) / ClipBank::LOUDNESS_BLOCK;
        return v.gain * (at < blocks.size() ? blocks[at] : 0.0f);
    };
    Voice* victim = &_voices[0];
    for (Voice& v : _voices) {
        const auto key = [&](const Voice& w) { return std::tuple(w.loop, loudness(w), w.order); };
        if (key(v) < key(*victim)) victim = &v;
    }
    _stolen.fetch_add(1, std::memory_order_relaxed);
    return *victim;
}

void Mixer::Start(const Command& c) {
    const AudioClip* clip = _clips->Get(c.clip);
    if (!clip || clip->samples.empty()) return;
    Voice& v = FreeOrStolen();
    const float angle = (c.c + 1) * 0.25f * 3.14159265f;
    v = Voice{.id = c.voice,
              .clip = clip,
              .position = 0,
              .pitch = Within(c.b, MAX_PITCH),
              .gain = Within(c.a, MAX_GAIN),
              .targetGain = Within(c.a, MAX_GAIN),
              .panL = std::max(0.0f, std::cos(angle)), // exactly 0 at the far side
              .panR = std::max(0.0f, std::sin(angle)),
              .fadeStep = 0,
              .order = _started++,
              .bus = c.bus,
              .loop = c.flag,
              .stopping = false};
}

void Mixer::Apply(const Command& c) {
    switch (c.op) {
    case Op::Play: Start(c); break;
    case Op::Set:
        if (Voice* v = Find(c.voice); v && !v->stopping) {
            v->targetGain = Within(c.a, MAX_GAIN);
            v->pitch = Within(c.b, MAX_PITCH);
        }
        break;
    case Op::Stop:
        if (Voice* v = Find(c.voice); v && !v->stopping) {
            v->stopping = true;
            v->fadeStep = v->gain / std::max(1.0f, c.a * AUDIO_SAMPLE_RATE);
        }
        break;
    case Op::StopAll:
        for (Voice& v : _voices)
            if (v.id && !v.stopping) {
                v.stopping = true;
                v.fadeStep = v.gain / std::max(1.0f, c.a * AUDIO_SAMPLE_RATE);
            }
        break;
    case Op::BusGain: _buses[static_cast<size_t>(c.bus)].targetGain = Within(c.a, MAX_GAIN); break;
    case Op::BusRate: _buses[static_cast<size_t>(c.bus)].rate = Within(c.a, MAX_PITCH); break;
    case Op::Master: _targetMaster = Within(c.a, MAX_GAIN); break;
    case Op::Pause: _paused = c.flag; break;
    }
}

void Mixer::MixBlock(float* out, size_t frames) {
    std::fill(out, out + frames * CHANNELS, 0.0f);
    if (_paused) return;
    std::array<float, 2> busFrom{}, busTo{};
    for (size_t b = 0; b < _buses.size(); ++b) {
        busFrom[b] = _buses[b].gain;
        busTo[b] = Ramp(_buses[b].gain, _buses[b].targetGain, frames);
        _buses[b].gain = busTo[b];
    }
    const float n = static_cast<float>(frames);
    for (Voice& v : _voices) {
        if (v.id == 0) continue;
        const float from = v.gain;
        float to = v.stopping ? std::max(0.0f, v.gain - v.fadeStep * n)
                              : Ramp(v.gain, v.targetGain, frames);
        v.gain = to;
        if (v.stopping && to <= 0 && from <= 0) {
            v.id = 0; // faded out, even while its bus is held
            continue;
        }
        const size_t bus = static_cast<size_t>(v.bus);
        const double step = double(v.pitch) * _buses[bus].rate;
        if (step <= 0) continue; // held still: silent, in place
        // The gain ramps linearly over the block, held for 16 samples (a third of a
        // millisecond) at a time: no step is heard, and the inner loop carries no gain.
        const float g0 = from * busFrom[bus];
        const float dg = (to * busTo[bus] - g0) / n;
        const float* s = v.clip->samples.data();
        const uint64_t length = v.clip->samples.size();
        // The position in 32.32 fixed point: stepping it is one integer add, and its whole and
        // fractional parts come out without converting a double each sample.
        constexpr double ONE = 4294967296.0;
        const uint64_t inc = static_cast<uint64_t>(step * ONE);
        const uint64_t span = length << 32;
        const uint64_t last = (length - 1) << 32; // from here on the next sample is past the end
        if (inc == 0) continue; // slower than the fixed point can step: held, as at rate 0
        uint64_t pos = static_cast<uint64_t>(v.position * ONE);
        const float panL = v.panL, panR = v.panR;
        float* __restrict o = out;
        bool done = false;
        size_t i = 0;
        while (i < frames && !done) {
            // The stretch where the next sample is inside the clip runs without checks; the
            // sample at the seam or the end takes the careful path below.
            const uint64_t run = pos < last ? (last - pos + inc - 1) / inc : 0;
            const size_t stop = i + static_cast<size_t>(std::min<uint64_t>(run, frames - i));
            while (i < stop) {
                const size_t chunk = std::min(stop, (i & ~size_t{15}) + 16);
                const float g = g0 + dg * static_cast<float>(i);
                const float gl = g * panL, gr = g * panR;
                for (; i < chunk; ++i) {
                    const uint64_t at = pos >> 32;
                    const float frac =
                        static_cast<float>(static_cast<uint32_t>(pos)) * (1.0f / ONE);
                    const float x = s[at] + (s[at + 1] - s[at]) * frac;
                    o[2 * i] += x * gl;
                    o[2 * i + 1] += x * gr;
                    pos += inc;
                }
            }
            if (i >= frames) break;
            const uint64_t at = std::min(pos >> 32, length - 1);
            const float frac = static_cast<float>(static_cast<uint32_t>(pos)) * (1.0f / ONE);
            const float a = s[at];
            const float b = at + 1 < length ? s[at + 1] : (v.loop ? s[0] : 0.0f);
            const float x = (a + (b - a) * frac) * (g0 + dg * static_cast<float>(i));
            o[2 * i] += x * panL;
            o[2 * i + 1] += x * panR;
            pos += inc;
            ++i;
            if (pos >= span) {
                if (v.loop)
                    pos %= span;
                else
                    done = true;
            }
        }
        v.position = static_cast<double>(pos) / ONE;
        if (done || (v.stopping && v.gain <= 0)) v.id = 0;
    }
    const float masterFrom = _master;
    _master = Ramp(_master, _targetMaster, frames);
    const float dm = (_master - masterFrom) / n;
    float m = masterFrom;
    for (size_t i = 0; i < frames; ++i, m += dm) {
        out[2 * i] = SoftClip(out[2 * i] * m);
        out[2 * i + 1] = SoftClip(out[2 * i + 1] * m);
    }
}

void Mixer::Render(float* out, size_t frames) {
    Command c;
    while (_commands.Pop(c)) Apply(c);
    for (size_t done = 0; done < frames;) {
        const size_t n = std::min(BLOCK, frames - done);
        MixBlock(out + done * CHANNELS, n);
        done += n;
    }
    int active = 0;
    for (const Voice& v : _voices) active += v.id != 0;
    _activeVoices.store(active, std::memory_order_relaxed);
}

void Mixer::Render(int16_t* out, size_t frames) {
    std::array<float, BLOCK * CHANNELS> block;
    for (size_t done = 0; done < frames;) {
        const size_t n = std::min(BLOCK, frames - done);
        Render(block.data(), n);
        for (size_t i = 0; i < n * CHANNELS; ++i)
            out[done * CHANNELS + i] =
                static_cast<int16_t>(std::lround(std::clamp(block[i], -1.0f, 1.0f) * 32767.0f));
        done += n;
    }
}
