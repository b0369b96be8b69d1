/*
 * Renders short mono sounds sample by sample, then fits them for one-shot or looped playback. The
 * generators and filters carry their state from call to call, so each is meant to be stepped once
 * per output sample. Voice, FilteredNoise, Ping and Burst drive them with functions of time and
 * return new signals, which Mix, Reverb and Echo can layer or extend. For loops, CrossfadeLoop or
 * WrapTail fixes the length and closes the seam. Level comes last, since it scales and limits
 * repeatedly against Loudness and anything added later could break the ceiling again.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace synth {

// The points are sorted here and copied into the returned function, so callers may pass them in
// any order and the curve outlives its arguments. Pairs sort by time, then by value, so of two
// points at the same time the lower value is reached first. An empty list gives 0 everywhere.
Curve Line(std::vector<std::pair<double, double>> points) {
    std::sort(points.begin(), points.end());
    return [points](double t) {
        if (points.empty()) return 0.0;
        if (t <= points.front().first) return points.front().second;
        if (t >= points.back().first) return points.back().second;
        // The two returns above leave t strictly inside the range, so next is neither the first
        // point nor the end and prev is valid. With points (0, 10) and (2, 30), t = 0.5 gives f =
        // 0.25 and a value of 15.
        const auto next = std::upper_bound(points.begin(), points.end(), t,
                                           [](double v, const std::pair<double, double>& p) { return v < p.first; });
        const auto prev = next - 1;
        const double span = next->first - prev->first;
        const double f = span > 0 ? (t - prev->first) / span : 1.0;
        return prev->second + (next->second - prev->second) * f;
    };
}

float NoiseSource::White() {
    // Four uniforms summed: close enough to Gaussian, and bounded.
    const float sum = random.Uniform() + random.Uniform() + random.Uniform() + random.Uniform();
    // Four uniforms over 0..1 have mean 2 and variance 4/12, so removing 2 and multiplying by the
    // square root of 3 gives zero mean and unit variance, with peaks of at most about 3.46. Voice
    // relies on the unit variance to scale its jitter.
    return (sum - 2.0f) * 1.7320508f;
}

float NoiseSource::Pink() {
    // A sum of leaky integrators at spread rates, flat to within half a dB
    // across the audible band.
    const float w = White() * 0.2f;
    p[0] = 0.99886f * p[0] + w * 0.0555179f;
    p[1] = 0.99332f * p[1] + w * 0.0750759f;
    p[2] = 0.96900f * p[2] + w * 0.1538520f;
    p[3] = 0.86650f * p[3] + w * 0.3104856f;
    p[4] = 0.55000f * p[4] + w * 0.5329522f;
    p[5] = -0.7616f * p[5] - w * 0.0168980f;
    // p[6] still holds the previous sample's share of white noise here; it must be overwritten
    // only after the sum, or the one-sample delay is lost.
    const float out = p[0] + p[1] + p[2] + p[3] + p[4] + p[5] + p[6] + w * 0.5362f;
    p[6] = w * 0.115926f;
    return out * 1.6f;
}

float NoiseSource::Brown() {
    // The 0.996 leak pulls the sum back towards zero. With unit-variance input the level settles
    // at 0.06 / sqrt(1 - 0.996 * 0.996), about 0.67 RMS, so changing the leak also changes the
    // loudness.
    brown = brown * 0.996f + White() * 0.06f;
    return brown;
}

// Recomputes only the coefficients and leaves z1 and z2 alone, which is what lets callers sweep a
// filter mid-signal without restarting it. The frequency is held between 10 Hz and just under half
// the sample rate, and q at 0.05 or more so alpha stays finite.
void Biquad::Set(Kind kind, double freq, double q, double gainDb) {
    freq = std::clamp(freq, 10.0, kRate * 0.49);
    const double w = 2 * kPi * freq / kRate;
    const double cw = std::cos(w), sw = std::sin(w);
    const double alpha = sw / (2 * std::max(q, 0.05));
    // Dividing by 40 rather than 20 gives the square root of the linear gain. Peak applies it once
    // above and once below the fraction, so the full gain appears at the centre: 6 dB gives amp
    // 1.41 and a centre gain of about 2.
    const double amp = std::pow(10.0, gainDb / 40);
    double nb0 = 1, nb1 = 0, nb2 = 0, na0 = 1, na1 = 0, na2 = 0;
    switch (kind) {
    case LowPass:
        nb0 = (1 - cw) / 2, nb1 = 1 - cw, nb2 = (1 - cw) / 2;
        na0 = 1 + alpha, na1 = -2 * cw, na2 = 1 - alpha;
        break;
    case HighPass:
        nb0 = (1 + cw) / 2, nb1 = -(1 + cw), nb2 = (1 + cw) / 2;
        na0 = 1 + alpha, na1 = -2 * cw, na2 = 1 - alpha;
        break;
    case BandPass:  // 0 dB at the centre whatever the width
        nb0 = alpha, nb1 = 0, nb2 = -alpha;
        na0 = 1 + alpha, na1 = -2 * cw, na2 = 1 - alpha;
        break;
    case Peak:
        nb0 = 1 + alpha * amp, nb1 = -2 * cw, nb2 = 1 - alpha * amp;
        na0 = 1 + alpha / amp, na1 = -2 * cw, na2 = 1 - alpha / amp;
        break;
    case HighShelf:
    case LowShelf: {
        const double s = 2 * std::sqrt(amp) * alpha;
        // The two shelves are mirror images, differing only in the sign of the cosine terms and of
        // the middle coefficients, so one set of formulas serves both.
        const double sign = kind == HighShelf ? 1 : -1;
        nb0 = amp * ((amp + 1) + sign * (amp - 1) * cw + s);
        nb1 = -2 * sign * amp * ((amp - 1) + sign * (amp + 1) * cw);
        nb2 = amp * ((amp + 1) + sign * (amp - 1) * cw - s);
        na0 = (amp + 1) - sign * (amp - 1) * cw + s;
        na1 = 2 * sign * ((amp - 1) - sign * (amp + 1) * cw);
        na2 = (amp + 1) - sign * (amp - 1) * cw - s;
        break;
    }
    }
    // Process has no a0 term, so everything is normalised by it here.
    b0 = nb0 / na0, b1 = nb1 / na0, b2 = nb2 / na0, a1 = na1 / na0, a2 = na2 / na0;
}

void OnePole::SetCutoff(double cutoff) {
    // This is the step towards the input taken per sample: a cutoff of 1000 Hz gives k of about
    // 0.25. The clamp keeps k above 0 and below 1, so the state moves towards its input without
    // overshooting.
    k = static_cast<float>(1 - std::exp(-2 * kPi * std::clamp(cutoff, 1.0, kRate * 0.49) / kRate));
}

float Oscillator::Sine(double freq) {
    const float v = static_cast<float>(std::sin(2 * kPi * phase));
    phase += freq / kRate;
    // Phase counts cycles, not radians. Taking off the floor keeps it within one cycle, even for a
    // negative frequency, and so preserves precision over long sounds.
    phase -= std::floor(phase);
    return v;
}

namespace {
// Smooths the jump of a sawtooth over the sample on each side of it.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}
}  // namespace

float Oscillator::Saw(double freq) {
    // The lower bound avoids dividing by zero in PolyBlep, and the upper one keeps its two
    // correction zones from overlapping. A zero or negative frequency therefore still creeps
    // forward by a millionth of a cycle per sample.
    const double dt = std::clamp(freq / kRate, 1e-6, 0.5);
    const double v = 2 * phase - 1 - PolyBlep(phase, dt);
    phase += dt;
    phase -= std::floor(phase);
    return static_cast<float>(v);
}

float Oscillator::Triangle(double freq) {
    const float v = static_cast<float>(phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase);
    phase += freq / kRate;
    phase -= std::floor(phase);
    return v;
}

Vowel VowelOf(char name) {
    switch (name) {
    case 'a': return {{730, 1090, 2440, 3400}, {90, 110, 170, 250}, {1, 0.50f, 0.25f, 0.10f}};
    case 'e': return {{530, 1840, 2480, 3500}, {70, 100, 160, 250}, {1, 0.45f, 0.30f, 0.10f}};
    case 'i': return {{270, 2290, 3010, 3700}, {60, 100, 150, 250}, {1, 0.30f, 0.25f, 0.10f}};
    case 'o': return {{570, 840, 2410, 3400}, {80, 90, 160, 250}, {1, 0.60f, 0.15f, 0.05f}};
    case 'u': return {{300, 870, 2240, 3300}, {60, 90, 150, 250}, {1, 0.30f, 0.08f, 0.03f}};
    case 'y': return {{250, 1000, 2300, 3400}, {120, 300, 300, 400}, {1, 0.10f, 0.05f, 0.02f}};
    // '@' and any unlisted character land here, so an unknown name yields the neutral vowel rather
    // than an error.
    default: return {{500, 1500, 2500, 3500}, {80, 110, 160, 250}, {1, 0.45f, 0.25f, 0.10f}};
    }
}

Vowel Blend(const Vowel& from, const Vowel& to, float t) {
    Vowel v;
    for (int k = 0; k < 4; ++k) {
        v.freq[k] = from.freq[k] + (to.freq[k] - from.freq[k]) * t;
        v.width[k] = from.width[k] + (to.width[k] - from.width[k]) * t;
        v.gain[k] = from.gain[k] + (to.gain[k] - from.gain[k]) * t;
    }
    return v;
}

std::function<Vowel(double)> VowelLine(std::vector<std::pair<double, char>> points) {
    std::sort(points.begin(), points.end());
    return [points](double t) {
        if (points.empty()) return VowelOf('@');
        if (t <= points.front().first) return VowelOf(points.front().second);
        for (std::size_t i = 1; i < points.size(); ++i)
            if (t < points[i].first) {
                const double span = points[i].first - points[i - 1].first;
                const float f = static_cast<float>((t - points[i - 1].first) / span);
                // The cubic easing makes the formants leave and reach each point with no sudden
                // change of speed: a quarter of the way through a span, f = 0.25 blends in only
                // about 0.16 of the next vowel.
                return Blend(VowelOf(points[i - 1].second), VowelOf(points[i].second), f * f * (3 - 2 * f));
            }
        return VowelOf(points.back().second);
    };
}

// For each frame a sawtooth is built at the wandering pitch, roughened by growl, dulled by the
// tilt filter, crossfaded with breath noise and fed to four resonators side by side. All
// randomness comes from one noise source, so adding, removing or reordering a draw changes the
// result for a given seed.
Signal Voice(const VoiceParams& params, double seconds) {
    const int frames = Frames(seconds);
    Signal out(frames);
    NoiseSource noise(params.seed);
    Oscillator main, sub, vibrato, roughness;
    OnePole tilt(params.tilt), wander(7), breathShape(3000);
    // Scale the wander so its spread equals the requested jitter.
    const double k = 1 - std::exp(-2 * kPi * 7.0 / kRate);
    // A one-pole low-pass turns unit-variance white noise into noise of variance k / (2 - k). At 7
    // Hz that is a spread of about 0.032, so a jitter of 0.004 needs a scale near 0.127. The 7 in
    // k must match the cutoff given to wander.
    const double wanderScale = params.jitter / std::sqrt(k / (2 - k));
    Biquad formants[4];
    float gains[4] = {};
    for (int i = 0; i < frames; ++i) {
        const double t = Seconds(i);
        // Setting four filters costs trigonometry, so the vowel is sampled only every 16 frames,
        // about 0.7 ms. Frame 0 qualifies, so gains and coefficients are ready before the first
        // sample.
        if (i % 16 == 0) {
            const Vowel v = params.vowel(t);
            for (int f = 0; f < 4; ++f) {
                const double freq = std::min(v.freq[f] * params.formantScale, kRate * 0.45);
                // Width grows with the square root of formantScale while frequency grows in full,
                // so scaled-up formants become relatively sharper: a scale of 1.44 raises q by
                // 1.2.
                formants[f].Set(Biquad::BandPass, freq, freq / (v.width[f] * std::sqrt(params.formantScale)));
                // A formant pushed close to the top of the spectrum is muted, not left piled up at
                // the capped frequency. With a scale of 3, a 3400 Hz formant would reach 10200 Hz
                // and is silenced.
                gains[f] = freq > kRate * 0.44 ? 0.0f : v.gain[f];
            }
        }
        const double drift = wander.LowPass(noise.White()) * wanderScale;
        const double f0 = params.pitch(t) * (1 + drift + params.vibratoDepth * vibrato.Sine(params.vibratoRate));
        float source = main.Saw(f0);
        if (params.growl > 0) {
            source += static_cast<float>(params.growl * 0.7) * sub.Saw(f0 * 0.5);
            // The modulation rate is redrawn each sample between 31 and 40 Hz, which keeps the
            // flutter irregular. At full growl the source gain swings between 1 and 0.4.
            const double rough = 0.5 + 0.5 * roughness.Sine(31 + 9 * noise.Uniform());
            source *= static_cast<float>(1 - params.growl * 0.6 * rough);
        }
        source = tilt.LowPass(source) * 3.0f;
        const double breath = std::clamp(params.breath(t), 0.0, 1.0);
        const float air = breathShape.LowPass(noise.White()) * 0.5f;
        const float excitation = static_cast<float>(source * (1 - breath) + air * breath);
        float sum = 0;
        for (int f = 0; f < 4; ++f) sum += gains[f] * formants[f].Process(excitation);
        out[i] = static_cast<float>(sum * params.level(t));
    }
    return out;
}

Signal FilteredNoise(double seconds, const Curve& centre, const Curve& q, const Curve& level, std::uint64_t seed,
                     bool pink) {
    const int frames = Frames(seconds);
    Signal out(frames);
    NoiseSource noise(seed);
    Biquad band;
    for (int i = 0; i < frames; ++i) {
        const double t = Seconds(i);
        // Coefficients follow the curves every 8 frames to save work, while the level is applied
        // on every frame because steps in it would be heard.
        if (i % 8 == 0) band.Set(Biquad::BandPass, centre(t), q(t));
        const float x = pink ? noise.Pink() : noise.White();
        out[i] = static_cast<float>(band.Process(x) * level(t));
    }
    return out;
}

Signal Reverb(const Signal& in, double roomSize, double damping, double wet, double dry, double tailSeconds) {
    static const int kCombs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int kAllPasses[4] = {556, 441, 341, 225};
    // The delay lengths are given for 44100 Hz, so they are scaled to keep the same times at this
    // rate: 1116 becomes 558 samples.
    const double scale = kRate / 44100.0;
    struct Line {
        std::vector<float> buffer;
        std::size_t index = 0;
        float store = 0;
    };
    std::vector<Line> combs(8), passes(4);
    for (int c = 0; c < 8; ++c) combs[c].buffer.assign(std::max(1, int(kCombs[c] * scale)), 0.0f);
    for (int a = 0; a < 4; ++a) passes[a].buffer.assign(std::max(1, int(kAllPasses[a] * scale)), 0.0f);
    // A roomSize of 0..1 maps to a feedback of 0.7..0.98. It has to stay below 1 (roomSize under
    // about 1.07) or the combs grow instead of dying away.
    const float feedback = static_cast<float>(roomSize * 0.28 + 0.7);
    const float damp = static_cast<float>(damping * 0.4);

    const int frames = static_cast<int>(in.size()) + Frames(tailSeconds);
    Signal out(frames);
    for (int i = 0; i < frames; ++i) {
        const float x = i < static_cast<int>(in.size()) ? in[i] : 0.0f;
        const float input = x * 0.015f;
        float sum = 0;
        for (Line& c : combs) {
            const float y = c.buffer[c.index];
            // The low-pass sits inside the feedback path, so each trip round the comb loses more
            // treble and the tail darkens as it decays. The undamped y is what goes to the output.
            c.store = y * (1 - damp) + c.store * damp;
            c.buffer[c.index] = input + c.store * feedback;
            c.index = (c.index + 1) % c.buffer.size();
            sum += y;
        }
        for (Line& a : passes) {
            const float buffered = a.buffer[a.index];
            const float y = buffered - sum;
            a.buffer[a.index] = sum + buffered * 0.5f;
            a.index = (a.index + 1) % a.buffer.size();
            sum = y;
        }
        out[i] = static_cast<float>(x * dry + sum * wet * 3.0);
    }
    return out;
}

Signal Echo(const Signal& in, double delaySeconds, double feedback, double wet, double tailSeconds, double damping) {
    const int delay = std::max(1, Frames(delaySeconds));
    const int frames = static_cast<int>(in.size()) + Frames(tailSeconds);
    std::vector<float> line(delay, 0.0f);
    OnePole tone(damping);
    Signal out(frames);
    for (int i = 0; i < frames; ++i) {
        const float x = i < static_cast<int>(in.size()) ? in[i] : 0.0f;
        // The slot is read before it is overwritten, so it holds what was stored exactly delay
        // frames earlier, or zero during the first pass.
        const float delayed = line[i % delay];
        // The tone filter acts only on what is fed back, so the first repeat keeps its brightness
        // and later ones get duller. With wet 0.4 and feedback 0.5 the repeats start from 0.4, 0.2
        // and 0.1 before damping. Feedback must stay below 1 in size for the echo to die out.
        line[i % delay] = x + tone.LowPass(delayed) * static_cast<float>(feedback);
        out[i] = static_cast<float>(x + delayed * wet);
    }
    return out;
}

void Mix(Signal& target, const Signal& source, int offset, double gain) {
    // A negative offset moves the whole source to the start; its opening frames are not cut off.
    if (offset < 0) offset = 0;
    if (target.size() < source.size() + offset) target.resize(source.size() + offset, 0.0f);
    for (std::size_t i = 0; i < source.size(); ++i) target[i + offset] += static_cast<float>(source[i] * gain);
}

void FadeEnds(Signal& s, double inSeconds, double outSeconds) {
    const int n = static_cast<int>(s.size());
    // Fades longer than the signal are cut to its length, and the two may overlap, in which case
    // both gains apply. A zero-length fade skips its loop, so the division by in or out never
    // meets zero. The outermost sample of each fade becomes exactly 0.
    const int in = std::min(n, Frames(inSeconds)), out = std::min(n, Frames(outSeconds));
    for (int i = 0; i < in; ++i) s[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / in));
    for (int i = 0; i < out; ++i) s[n - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / out));
}

void Scale(Signal& s, double gain) {
    for (float& v : s) v = static_cast<float>(v * gain);
}

void RemoveDc(Signal& s, double cutoff) { ApplyFilter(s, Biquad(Biquad::HighPass, cutoff, 0.707)); }

// The filter is taken by value: it starts from whatever state the caller's copy had, and the
// caller's copy is left unchanged.
void ApplyFilter(Signal& s, Biquad filter) {
    for (float& v : s) v = filter.Process(v);
}

Signal CrossfadeLoop(const Signal& s, int length, int fade) {
    fade = std::min(fade, length);
    Signal out(s.begin(), s.begin() + std::min<std::size_t>(s.size(), length));
    out.resize(length, 0.0f);
    // At i = 0 the output is almost entirely s[length], the sample that followed the last one
    // kept, which is what makes the loop run on smoothly. The sine and cosine weights have squares
    // summing to 1. If the signal ends early, the remaining frames stay unblended.
    for (int i = 0; i < fade && length + i < static_cast<int>(s.size()); ++i) {
        const double a = 0.5 * kPi * (i + 0.5) / fade;
        out[i] = static_cast<float>(s[i] * std::sin(a) + s[length + i] * std::cos(a));
    }
    return out;
}

void WrapTail(Signal& s, int length) {
    if (static_cast<int>(s.size()) < length) s.resize(length, 0.0f);
    // The modulo folds tails longer than one loop several times: with length 100, sample 250 lands
    // on 50. Only indexes from length up are read and only those below it are written, so nothing
    // is added twice. The length must be at least 1.
    for (std::size_t i = length; i < s.size(); ++i) s[i % length] += s[i];
    s.resize(length);
}

double Loudness(const Signal& s) {
    if (s.empty()) return -120;
    Biquad low(Biquad::HighPass, 38, 0.5), presence(Biquad::HighShelf, 1500, 0.707, 4);
    std::vector<double> energy(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double w = presence.Process(low.Process(s[i]));
        energy[i] = w * w;
    }
    const std::size_t window = std::min<std::size_t>(s.size(), Frames(0.4));
    const std::size_t hop = Frames(0.05);
    double best = 0, sum = 0;
    // The first window is summed on its own because the loop below never runs when the signal is
    // no longer than one window. Such short sounds are averaged over their actual length, not over
    // 400 ms.
    for (std::size_t i = 0; i < window; ++i) sum += energy[i];
    best = sum;
    for (std::size_t start = 0; start + window < s.size(); start += hop) {
        double part = 0;
        for (std::size_t i = start; i < start + window; ++i) part += energy[i];
        best = std::max(best, part);
    }
    const double meanSquare = best / window;
    return meanSquare > 0 ? 10 * std::log10(meanSquare) : -120;
}

double PeakDb(const Signal& s) {
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    return peak > 0 ? 20 * std::log10(peak) : -120;
}

namespace {
// Keeps every sample within the ceiling; each sample on its own, so a loop's
// seam stays as smooth as it was. Linear below the knee, bending smoothly
// towards the ceiling above it.
void SoftLimit(Signal& s, double ceiling) {
    const double knee = ceiling * 0.6, room = ceiling - knee;
    for (float& v : s) {
        const double a = std::fabs(v);
        // tanh has slope 1 at zero, so the curve leaves the knee without a corner. With the
        // ceiling at 0.891 the knee is 0.535, and a sample of 1.0 comes out at about 0.842.
        if (a > knee) v = static_cast<float>(std::copysign(knee + room * std::tanh((a - knee) / room), v));
    }
}

// Look-ahead limiter: the gain each sample needs, released slowly going
// forwards and ramped down ahead of each peak going backwards, so the gain
// never exceeds what any sample needs and never steps.
void Limit(Signal& s, double ceiling) {
    const std::size_t n = s.size();
    std::vector<float> g(n);
    for (std::size_t i = 0; i < n; ++i) g[i] = std::fabs(s[i]) > ceiling ? float(ceiling / std::fabs(s[i])) : 1.0f;
    const float release = static_cast<float>(1 - std::exp(-1.0 / (0.08 * kRate)));
    // After a peak the gain recovers towards 1 with a time constant of 80 ms. Both this pass and
    // the next only ever lower a gain, so neither can undo the reduction a peak needs.
    for (std::size_t i = 1; i < n; ++i) g[i] = std::min(g[i], g[i - 1] + (1 - g[i - 1]) * release);
    const float attack = 1.0f / Frames(0.003);
    // Going backwards, the gain may rise by at most 1/66 per sample away from a peak, so a drop
    // from 1 to 0.5 begins 33 samples ahead of it. The index starts from n - 1, so the signal must
    // not be empty; Level checks that first.
    for (std::size_t i = n - 1; i-- > 0;) g[i] = std::min(g[i], g[i + 1] + attack);
    for (std::size_t i = 0; i < n; ++i) s[i] = std::clamp(s[i] * g[i], float(-ceiling), float(ceiling));
}
}  // namespace

void Level(Signal& s, bool loops) {
    if (s.empty()) return;
    const double ceiling = std::pow(10.0, kCeilingDb / 20);
    // Limiting takes some loudness away, so measure again and make it up;
    // a few rounds settle within a fraction of a dB.
    for (int round = 0; round < 4; ++round) {
        const double error = kTargetLoudness - Loudness(s);
        // The first round always runs, so the ceiling is enforced even on a sound already at its
        // target. Leaving here is only possible straight after a limiting pass, so the peaks are
        // within the ceiling on exit.
        if (round > 0 && std::fabs(error) < 0.1) break;
        Scale(s, std::pow(10.0, error / 20));
        if (loops) SoftLimit(s, ceiling);
        else Limit(s, ceiling);
    }
}

double SeamRatio(const Signal& s) {
    if (s.size() < 3) return 0;
    std::vector<float> steps(s.size() - 1);
    for (std::size_t i = 0; i + 1 < s.size(); ++i) steps[i] = std::fabs(s[i + 1] - s[i]);
    const std::size_t rank = steps.size() * 99 / 100;
    // Only the element at rank needs to be in its sorted place, so a partial ordering is enough.
    // With 200 steps, rank is 198.
    std::nth_element(steps.begin(), steps.begin() + rank, steps.end());
    const float typical = steps[rank];
    const float jump = std::fabs(s.front() - s.back());
    // When the typical step is 0, any jump counts as a huge ratio and no jump as 0.
    return typical > 0 ? jump / typical : (jump > 0 ? 1e9 : 0);
}

double Swell(double t, double start, double attack, double hold, double release) {
    if (t < start) return 0;
    // Each stage subtracts the time it used, so t is measured from the start of the next one. A
    // stage of zero length fails its comparison and is skipped before its division.
    t -= start;
    if (t < attack) return Smooth(t / attack);
    t -= attack;
    if (t < hold) return 1;
    t -= hold;
    return t < release ? 1 - Smooth(t / release) : 0;
}
double Wander(double t, double rate, int seed, int period) {
    // Time moves only the first coordinate. The factor 1.4 widens the movement and the clamp holds
    // it within -1..1.
    return std::clamp(Noise2(static_cast<float>(t * rate), 0.37f, seed, period, 0) * 1.4, -1.0, 1.0);
}

// The starting phase is in cycles, so 0.25 starts the sine at its crest. The level falls to about
// 37% after decay seconds, and the linear attack ramp makes the first sample 0 whatever the phase.
Signal Ping(double seconds, const Curve& freq, double decay, double phase, double attack) {
    Signal s(Frames(seconds));
    Oscillator osc(phase);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = Seconds(static_cast<int>(i));
        s[i] = static_cast<float>(osc.Sine(freq(t)) * std::exp(-t / decay) * std::min(1.0, t / attack));
    }
    return s;
}

Signal Burst(double seconds, double centre, double q, double decay, std::uint64_t seed) {
    NoiseSource noise(seed);
    Biquad band(Biquad::BandPass, centre, q);
    Signal s(Frames(seconds));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = Seconds(static_cast<int>(i));
        s[i] = static_cast<float>(band.Process(noise.White()) * std::exp(-t / decay) * std::min(1.0, t / 0.001));
    }
    return s;
}

// Replaces four curves of v and leaves its other settings alone; each curve holds its own copy of
// the syllables. The list must not be empty, and it must be in time order, because pitch and vowel
// take the last entry that has started. Lengths must be above 0.
void SpeakSyllables(VoiceParams& v, const std::vector<Syllable>& syllables, double slide) {
    v.level = [syllables](double t) {
        double level = 0;
        for (const Syllable& s : syllables)
            if (t >= s.at && t < s.at + s.length) {
                const double u = (t - s.at) / s.length;
                // The level rises over the first 12% of the syllable, holds until 35% and then
                // eases to 0 at its end: u = 0.06 and u = 0.675 both give 0.5. Where syllables
                // overlap, the louder one wins.
                level = std::max(level, std::min(1.0, u / 0.12) * (1 - Smooth(std::max(0.0, (u - 0.35) / 0.65))));
            }
        return level;
    };
    v.pitch = [syllables, slide](double t) {
        const Syllable* current = &syllables.front();
        for (const Syllable& s : syllables)
            if (t >= s.at) current = &s;
        // The clamp holds the first syllable's pitch before it starts, and keeps the slid-down
        // pitch through a gap until the next one begins. A slide of 0.1 ends each syllable 10%
        // lower.
        const double u = std::clamp((t - current->at) / current->length, 0.0, 1.0);
        return current->pitch * (1 - slide * u);
    };
    v.vowel = [syllables](double t) {
        const Syllable* current = &syllables.front();
        for (const Syllable& s : syllables)
            if (t >= s.at) current = &s;
        return VowelOf(current->vowel);
    };
    v.breath = [syllables](double t) {
        for (const Syllable& s : syllables)
            if (t >= s.at && t < s.at + s.length) {
                const double u = (t - s.at) / s.length;
                // The syllable's own breath lasts for its first 18%, then drops to the same 0.22
                // used between syllables.
                return u < 0.18 ? s.breath : 0.22;
            }
        return 0.22;
    };
}

}  // namespace synth
