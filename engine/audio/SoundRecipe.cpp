// Recipe parsing (with errors that point into the file) and the synthesizer.
#include "audio/SoundRecipe.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "content/Json.h"

namespace eng::audio {

namespace {

using nlohmann::json;
constexpr double kPi = 3.14159265358979323846;
constexpr size_t kMaxLayers = 64;

enum class Wave { Sine, Triangle, Square, Saw };
enum class Noise { White, Pink, Brown };
enum class Filter { None, Lowpass, Highpass, Bandpass };
enum class Sweep { Exp, Linear };

struct Range {
    double from = 0, to = 0;
};

struct Envelope {
    double attack = 0.005, decay = 0.0, sustain = 1.0, release = 0.02;
};

struct Layer {
    bool isNoise = false;
    double start = 0, length = 0.1, volume = 1.0;
    Wave wave = Wave::Sine;
    double duty = 0.5;
    Range frequency{440, 440};
    Sweep sweep = Sweep::Exp;
    std::vector<double> harmonics{1.0};
    double vibratoRate = 0, vibratoDepth = 0;
    Noise noise = Noise::White;
    uint32_t seed = 1;
    Envelope envelope;
    Filter filter = Filter::None;
    Range cutoff{1000, 1000};
    double resonance = 0.7071;
};

struct Recipe {
    int sampleRate = 44100;
    double volume = 0.8;
    // Feedback above zero is what switches the echo on; EndOf and SynthesizeRecipe ignore the
    // delay otherwise.
    double echoDelay = 0, echoFeedback = 0;
    std::vector<Layer> layers;
};

// Reads recipe fields, naming the file and JSON path in every complaint.
class Reader {
  public:
    explicit Reader(const std::string& source) : source_(source) {}

    // Throws on each call, and Choice relies on that, having no return after its last line. An
    // empty path stands for the whole document and prints as a slash.
    [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
        throw ClipError(fmt::format("{}: {}: {}", source_, path.empty() ? "/" : path, what));
    }

    // Refuses the first field not in the list, so a misspelt name is an error instead of a silent
    // default. Callers make sure obj is an object first.
    void Keys(const json& obj, const std::string& path,
              std::initializer_list<const char*> known) const {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool ok = std::any_of(known.begin(), known.end(),
                                  [&](const char* k) { return it.key() == k; });
            if (!ok) Fail(path + "/" + it.key(), "unknown field");
        }
    }

    const json& Object(const json& v, const std::string& path) const {
        if (!v.is_object()) Fail(path, "expected an object, got " + content::ShortJson(v));
        return v;
    }

    double Number(const json& obj, const char* key, const std::string& path, double def, double min,
                  double max) const {
        auto it = obj.find(key);
        if (it == obj.end()) return def;
        return CheckNumber(*it, path + "/" + key, min, max);
    }

    double CheckNumber(const json& v, const std::string& path, double min, double max) const {
        if (!v.is_number()) Fail(path, "expected a number, got " + content::ShortJson(v));
        double d = v.get<double>();
        if (!(d >= min && d <= max))
            Fail(path, fmt::format("expected {} to {}, got {}", min, max, d));
        return d;
    }

    // A number, or a [from, to] pair that sweeps over the layer.
    Range NumberOrPair(const json& obj, const char* key, const std::string& path, Range def,
                       double min, double max) const {
        auto it = obj.find(key);
        if (it == obj.end()) return def;
        std::string p = path + "/" + key;
        if (it->is_array()) {
            if (it->size() != 2) Fail(p, "expected a number or [from, to], got " + content::ShortJson(*it));
            return {CheckNumber((*it)[0], p + "/0", min, max),
                    CheckNumber((*it)[1], p + "/1", min, max)};
        }
        double d = CheckNumber(*it, p, min, max);
        return {d, d};
    }

    // Compares the names in order and gathers them on the way, so that a failure can list what is
    // accepted. A value that is not a string matches nothing and ends in the same error.
    template <class E>
    E Choice(const json& obj, const char* key, const std::string& path, E def,
             std::initializer_list<std::pair<const char*, E>> names) const {
        auto it = obj.find(key);
        if (it == obj.end()) return def;
        std::string list;
        for (const auto& [name, value] : names) {
            if (it->is_string() && it->get<std::string>() == name) return value;
            list += list.empty() ? name : std::string(", ") + name;
        }
        Fail(path + "/" + key, fmt::format("expected one of {}, got {}", list, content::ShortJson(*it)));
    }

  private:
    const std::string& source_;
};

Envelope ReadEnvelope(const Reader& r, const json& layer, const std::string& path) {
    Envelope e;
    auto it = layer.find("envelope");
    if (it == layer.end()) return e;
    std::string p = path + "/envelope";
    r.Object(*it, p);
    r.Keys(*it, p, {"attack", "decay", "sustain", "release"});
    e.attack = r.Number(*it, "attack", p, e.attack, 0, 10);
    e.decay = r.Number(*it, "decay", p, e.decay, 0, 10);
    e.sustain = r.Number(*it, "sustain", p, e.sustain, 0, 1);
    e.release = r.Number(*it, "release", p, e.release, 0, 10);
    return e;
}

Layer ReadLayer(const Reader& r, const json& v, const std::string& path) {
    r.Object(v, path);
    Layer l;
    // The type is read first because it selects the fields Keys accepts: a seed on a tone or a
    // wave on noise is an error, not ignored. Without a type the layer is a tone.
    l.isNoise = r.Choice(v, "type", path, false, {{"tone", false}, {"noise", true}});
    if (l.isNoise)
        r.Keys(v, path,
               {"type", "start", "length", "volume", "envelope", "filter", "color", "seed"});
    else
        r.Keys(v, path,
               {"type", "start", "length", "volume", "envelope", "filter", "wave", "duty",
                "frequency", "sweep", "harmonics", "vibrato"});
    l.start = r.Number(v, "start", path, 0, 0, 10);
    l.length = r.Number(v, "length", path, l.length, 0.001, 10);
    l.volume = r.Number(v, "volume", path, 1, 0, 4);
    l.envelope = ReadEnvelope(r, v, path);
    if (l.isNoise) {
        l.noise =
            r.Choice(v, "color", path, Noise::White,
                     {{"white", Noise::White}, {"pink", Noise::Pink}, {"brown", Noise::Brown}});
        l.seed = uint32_t(r.Number(v, "seed", path, 1, 1, 4294967295.0));
    } else {
        l.wave = r.Choice(v, "wave", path, Wave::Sine,
                          {{"sine", Wave::Sine},
                           {"triangle", Wave::Triangle},
                           {"square", Wave::Square},
                           {"saw", Wave::Saw}});
        l.duty = r.Number(v, "duty", path, 0.5, 0.01, 0.99);
        l.frequency = r.NumberOrPair(v, "frequency", path, l.frequency, 1, 20000);
        l.sweep = r.Choice(v, "sweep", path, Sweep::Exp,
                           {{"exp", Sweep::Exp}, {"linear", Sweep::Linear}});
        if (auto it = v.find("harmonics"); it != v.end()) {
            std::string p = path + "/harmonics";
            if (!it->is_array() || it->empty() || it->size() > 16)
                r.Fail(p, "expected an array of 1 to 16 partial levels, got " + content::ShortJson(*it));
            // The list replaces the default single partial. Position gives the multiple of the
            // base frequency: [1, 0, 0.5] is the fundamental plus the third partial at half its
            // level.
            l.harmonics.clear();
            for (size_t i = 0; i < it->size(); ++i)
                l.harmonics.push_back(r.CheckNumber((*it)[i], p + "/" + std::to_string(i), 0, 4));
        }
        if (auto it = v.find("vibrato"); it != v.end()) {
            std::string p = path + "/vibrato";
            r.Object(*it, p);
            r.Keys(*it, p, {"rate", "depth"});
            // An empty vibrato object still turns vibrato on, at 5 Hz and 1 % depth. The depth
            // limit of 0.5 keeps the frequency at half its base value or more, so it stays
            // positive.
            l.vibratoRate = r.Number(*it, "rate", p, 5, 0, 50);
            l.vibratoDepth = r.Number(*it, "depth", p, 0.01, 0, 0.5);
        }
    }
    if (auto it = v.find("filter"); it != v.end()) {
        std::string p = path + "/filter";
        r.Object(*it, p);
        r.Keys(*it, p, {"type", "cutoff", "resonance"});
        // Checked separately because Choice would return Filter::None for a missing type, and the
        // rest of the filter would then have no effect.
        if (!it->contains("type")) r.Fail(p + "/type", "missing (lowpass, highpass or bandpass)");
        l.filter = r.Choice(*it, "type", p, Filter::None,
                            {{"lowpass", Filter::Lowpass},
                             {"highpass", Filter::Highpass},
                             {"bandpass", Filter::Bandpass}});
        l.cutoff = r.NumberOrPair(*it, "cutoff", p, l.cutoff, 10, 20000);
        l.resonance = r.Number(*it, "resonance", p, l.resonance, 0.1, 20);
    }
    return l;
}

Recipe ReadRecipe(std::string_view text, const std::string& source) {
    Reader r(source);
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) r.Fail("", "not valid JSON");
    r.Object(doc, "");
    r.Keys(doc, "", {"sampleRate", "volume", "echo", "layers", "comment"});
    Recipe rec;
    rec.sampleRate = int(r.Number(doc, "sampleRate", "", 44100, 8000, 96000));
    rec.volume = r.Number(doc, "volume", "", rec.volume, 0, 1);
    if (auto it = doc.find("echo"); it != doc.end()) {
        r.Object(*it, "/echo");
        r.Keys(*it, "/echo", {"delay", "feedback"});
        rec.echoDelay = r.Number(*it, "delay", "/echo", 0.1, 0.005, 2);
        rec.echoFeedback = r.Number(*it, "feedback", "/echo", 0.3, 0, 0.9);
    }
    auto layers = doc.find("layers");
    if (layers == doc.end() || !layers->is_array() || layers->empty())
        r.Fail("/layers", "expected a non-empty array of layers");
    // Each layer is synthesized sample by sample: a bound on their number bounds the work.
    if (layers->size() > kMaxLayers)
        r.Fail("/layers", fmt::format("{} layers; a sound has at most {}", layers->size(), kMaxLayers));
    for (size_t i = 0; i < layers->size(); ++i)
        rec.layers.push_back(ReadLayer(r, (*layers)[i], "/layers/" + std::to_string(i)));
    return rec;
}

// --- Synthesis --------------------------------------------------------------------------

double Lerp(const Range& r, double u, bool exponential) {
    // Interpolates by ratio, so equal steps of u are equal musical intervals: 440 to 880 gives
    // about 622 at u = 0.5, where the linear form gives 660. The ratio needs both ends above zero;
    // otherwise the linear form is used.
    if (exponential && r.from > 0 && r.to > 0) return r.from * std::pow(r.to / r.from, u);
    return r.from + (r.to - r.from) * u;
}

// Band-limited step correction, so square and saw waves do not alias into a harsh buzz.
double PolyBlep(double t, double dt) {
    // Here t is the phase and dt the phase step per sample. Just after the wrap the correction
    // climbs from -1 to 0, just before it from 0 to 1, so it reaches one sample to either side of
    // a step and is 0 elsewhere.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Oscillator(Wave wave, double phase, double dt, double duty) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(2.0 * kPi * phase);
        case Wave::Triangle:
            return 4.0 * std::fabs(phase - 0.5) - 1.0;
        case Wave::Saw:
            return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
        case Wave::Square: {
            double v = phase < duty ? 1.0 : -1.0;
            // The wave rises at phase 0 and falls at duty. The second call shifts the phase so
            // that the fall lands on the wrap PolyBlep looks for: with a duty of 0.25, phase 0.25
            // becomes 0. A fall needs the opposite sign, hence the subtraction.
            v += PolyBlep(phase, dt);
            v -= PolyBlep(std::fmod(phase + 1.0 - duty, 1.0), dt);
            // Centre an uneven duty cycle so it adds no DC offset.
            return v - (2.0 * duty - 1.0);
        }
    }
    return 0.0;
}

double EnvelopeAt(const Envelope& e, double t, double length) {
    double attack = e.attack, release = e.release;
    // The default 5 ms attack and 20 ms release on a 10 ms layer give s = 0.4, so 2 ms and 8 ms.
    // Decay is not scaled.
    if (attack + release > length) {  // short layers keep the shape, scaled to fit
        double s = length / (attack + release);
        attack *= s;
        release *= s;
    }
    double level;
    // A zero attack or decay makes its own test false, so neither division can be by zero.
    if (t < attack) {
        level = t / attack;
    } else if (t < attack + e.decay) {
        double x = 1.0 - (t - attack) / e.decay;
        level = e.sustain + (1.0 - e.sustain) * x * x;
    } else {
        level = e.sustain;
    }
    double left = length - t;
    // The release multiplies the level reached so far instead of replacing it, so it can begin
    // during an unfinished decay without a jump.
    if (release > 0 && left < release) {
        double x = left / release;
        level *= x * x;
    }
    return level;
}

class NoiseSource {
  public:
    // A zero state would stay zero through all the shifts in Uniform, hence the swap to 1.
    NoiseSource(Noise color, uint32_t seed) : color_(color), state_(seed ? seed : 1) {}
    double Next() {
        double white = Uniform();
        switch (color_) {
            case Noise::White:
                return white;
            case Noise::Pink: {  // Kellet's economy pink filter
                b0_ = 0.99765 * b0_ + white * 0.0990460;
                b1_ = 0.96300 * b1_ + white * 0.2965164;
                b2_ = 0.57000 * b2_ + white * 1.0526913;
                return (b0_ + b1_ + b2_ + white * 0.1848) * 0.25;
            }
            case Noise::Brown: {
                // A leaky running sum of the white noise: dividing by 1.02 pulls it back toward
                // zero, so it stays within -1 to 1 before the gain of 3.5.
                b0_ = (b0_ + 0.02 * white) / 1.02;
                return b0_ * 3.5;
            }
        }
        return white;
    }

  private:
    double Uniform() {  // xorshift32: the same seed gives the same noise on every platform
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return double(state_) / 2147483647.5 - 1.0;
    }
    Noise color_;
    uint32_t state_;
    double b0_ = 0, b1_ = 0, b2_ = 0;
};

// Trapezoidal state-variable filter: stable under fast cutoff sweeps.
class StateVariableFilter {
  public:
    void SetCutoff(double cutoff, double q, double sampleRate) {
        // Skips the tangent while the cutoff holds still. A change of q or sampleRate alone goes
        // unnoticed, so both must stay fixed for the life of a filter, as they do in RenderLayer.
        // The initial -1 lies outside the accepted cutoffs, so the first call computes the
        // coefficients.
        if (cutoff == cutoff_) return;
        cutoff_ = cutoff;
        // The tangent grows without bound toward half the sample rate, so the cutoff is capped
        // below that: at 8000 Hz, a cutoff of 20000 acts as 3600.
        double g = std::tan(kPi * std::min(cutoff, 0.45 * sampleRate) / sampleRate);
        k_ = 1.0 / q;
        a1_ = 1.0 / (1.0 + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }
    // Needs SetCutoff before the first sample, since the coefficients start at zero. ic1_ and ic2_
    // carry the state onward, so samples must come in order. One step yields band-pass v1 and
    // low-pass v2; the high-pass is what they leave of the input.
    double Process(double in, Filter type) {
        double v3 = in - ic2_;
        double v1 = a1_ * ic1_ + a2_ * v3;
        double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        switch (type) {
            case Filter::Lowpass:
                return v2;
            case Filter::Bandpass:
                return v1;
            case Filter::Highpass:
                return in - k_ * v1 - v2;
            case Filter::None:
                break;
        }
        return in;
    }

  private:
    double cutoff_ = -1, k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0;
    double ic1_ = 0, ic2_ = 0;
};

void RenderLayer(const Layer& l, double sampleRate, std::vector<double>& out) {
    size_t first = size_t(std::lround(l.start * sampleRate));
    size_t count = size_t(std::lround(l.length * sampleRate));
    double phase = 0;
    NoiseSource noise(l.noise, l.seed);
    StateVariableFilter filter;
    double partialSum = 0;
    // Dividing by the sum of the levels keeps a tone from growing louder with each added partial.
    // A list of zeros counts as 1, which gives silence instead of a division by zero.
    for (double h : l.harmonics) partialSum += h;
    if (partialSum <= 0) partialSum = 1;
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        double t = double(i) / sampleRate;
        double u = count > 1 ? double(i) / double(count - 1) : 0.0;
        double v;
        if (l.isNoise) {
            v = noise.Next();
        } else {
            double f = Lerp(l.frequency, u, l.sweep == Sweep::Exp);
            if (l.vibratoDepth > 0)
                f *= 1.0 + l.vibratoDepth * std::sin(2 * kPi * l.vibratoRate * t);
            double dt = f / sampleRate;
            v = 0;
            for (size_t k = 0; k < l.harmonics.size(); ++k) {
                if (l.harmonics[k] == 0) continue;
                double n = double(k + 1);
                // Partials at or above half the sample rate would alias, and the later ones lie
                // higher still, so the loop can stop. At 8000 Hz, a 1000 Hz tone gets partials 1
                // to 3.
                if (n * f >= 0.5 * sampleRate) break;
                v += l.harmonics[k] * Oscillator(l.wave, std::fmod(phase * n, 1.0), dt * n, l.duty);
            }
            v /= partialSum;
            // The phase is summed step by step rather than computed from t, so sweeps and vibrato
            // bend the pitch without jumps. Wrapping it at 1 does not disturb the partials because
            // n is a whole number.
            phase = std::fmod(phase + dt, 1.0);
        }
        if (l.filter != Filter::None) {
            // Sweeping cutoffs move in steps of 16 samples (a third of a millisecond).
            if (i % 16 == 0) filter.SetCutoff(Lerp(l.cutoff, u, true), l.resonance, sampleRate);
            v = filter.Process(v, l.filter);
        }
        out[first + i] += l.volume * EnvelopeAt(l.envelope, t, l.length) * v;
    }
}

}  // namespace

namespace {
bool gRenderAtLoad = true;

// The clip's end in seconds, echo tail included; a recipe too long is an error.
double EndOf(const Recipe& rec, const std::string& source) {
    double end = 0;
    for (const Layer& l : rec.layers) end = std::max(end, l.start + l.length);
    // With feedback 0.3, log(0.01) / log(0.3) is about 3.8, so four repeats are kept, the last at
    // 0.0081. At a delay of 0.1 s they add 0.4 s.
    if (rec.echoFeedback > 0) {
        // Long enough for the repeats to fall below 1 % of the sound.
        double repeats = std::ceil(std::log(0.01) / std::log(rec.echoFeedback));
        end += repeats * rec.echoDelay;
    }
    // Tested after the tail is added, since an echo can far outlast its layers: feedback 0.9 takes
    // 44 repeats. The limit also bounds the buffers SynthesizeRecipe allocates.
    if (end > 16.0) Reader(source).Fail("", "the sound would last longer than 16 seconds");
    return end;
}
}  // namespace

void SetRenderRecipesAtLoad(bool atLoad) { gRenderAtLoad = atLoad; }
bool RenderRecipesAtLoad() { return gRenderAtLoad; }

// Shares ReadRecipe and EndOf with SynthesizeRecipe, so both refuse the same recipes. The size
// must follow the mix buffer there: 0.5 s at 44100 Hz is 22051 samples, or 44102 bytes.
size_t CheckRecipe(std::string_view jsonText, const std::string& source) {
    const Recipe rec = ReadRecipe(jsonText, source);
    const double end = EndOf(rec, source);
    // The samples SynthesizeRecipe makes: mono, 16 bits.
    return (size_t(std::lround(end * rec.sampleRate)) + 1) * sizeof(int16_t);
}

std::shared_ptr<AudioClip> SynthesizeRecipe(std::string_view jsonText, const std::string& source) {
    Recipe rec = ReadRecipe(jsonText, source);
    const double sr = rec.sampleRate;
    const double end = EndOf(rec, source);
    size_t echoSamples = rec.echoFeedback > 0 ? size_t(std::lround(rec.echoDelay * sr)) : 0;

    // A layer's start and length are rounded separately and can together run one sample past the
    // rounded end; the extra element has room for it.
    std::vector<double> mix(size_t(std::lround(end * sr)) + 1, 0.0);
    for (const Layer& l : rec.layers) RenderLayer(l, sr, mix);
    // Runs forward in place, so each sample adds one that already carries its own echoes. That is
    // how a single pass gives repeats at 0.3, 0.09, 0.027 and so on; running backward would give
    // just one.
    if (echoSamples > 0)
        for (size_t i = echoSamples; i < mix.size(); ++i)
            mix[i] += rec.echoFeedback * mix[i - echoSamples];

    // Scales the mix so that its loudest sample lands on the recipe's volume. Layer volumes
    // therefore set the balance, not the loudness: a peak of 2 with volume 0.8 gives a gain of
    // 0.4. A silent mix gets a gain of 0 instead of dividing by zero.
    double peak = 0;
    for (double v : mix) peak = std::max(peak, std::fabs(v));
    double gain = peak > 0 ? rec.volume / peak : 0.0;
    // A short fade at the very end so a cut-off tail cannot click.
    size_t fade = std::min(mix.size(), size_t(0.003 * sr));
    std::vector<int16_t> samples(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        double v = mix[i] * gain;
        size_t left = mix.size() - 1 - i;
        if (left < fade) v *= double(left) / double(fade);
        samples[i] = int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
    }
    return std::make_shared<AudioClip>(source, rec.sampleRate, 1, std::move(samples));
}

}  // namespace eng::audio
