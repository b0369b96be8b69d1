#pragma once
// Building blocks for the synthesised sounds: oscillators, coloured noise,
// envelopes, filters, a formant voice, reverb, loop seams and levelling.
// Everything is mono float at one sample rate and depends only on its seeds.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "Noise.h"

namespace synth {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
using Signal = std::vector<float>;

inline int Frames(double seconds) { return static_cast<int>(seconds * kRate + 0.5); }
inline double Seconds(int frame) { return frame / double(kRate); }

// A value that changes over time (seconds): pitch contours, levels, cutoffs.
using Curve = std::function<double(double)>;
// Straight lines through (time, value) points, held flat beyond both ends.
Curve Line(std::vector<std::pair<double, double>> points);
inline Curve Constant(double value) {
    return [value](double) { return value; };
}

// Noise in three colours from one seed. White is roughly Gaussian (sum of
// uniforms) so its peaks stay near four times its RMS.
class NoiseSource {
public:
    explicit NoiseSource(std::uint64_t seed) : random(seed) {}
    float White();
    float Pink();   // -3 dB per octave
    float Brown();  // -6 dB per octave, leaky so it cannot drift away
    float Uniform() { return random.Uniform(); }
    Random& Generator() { return random; }

private:
    Random random;
    float p[7] = {};
    float brown = 0;
};

// Second-order filter (the usual cookbook shapes), transposed direct form II.
// Coefficients may be changed between samples to sweep it.
class Biquad {
public:
    enum Kind { LowPass, HighPass, BandPass, Peak, HighShelf, LowShelf };
    Biquad() = default;
    Biquad(Kind kind, double freq, double q, double gainDb = 0) { Set(kind, freq, q, gainDb); }
    void Set(Kind kind, double freq, double q, double gainDb = 0);
    float Process(float x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return static_cast<float>(y);
    }

private:
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
};

class OnePole {
public:
    explicit OnePole(double cutoff = 1000) { SetCutoff(cutoff); }
    void SetCutoff(double cutoff);
    float LowPass(float x) { return state += k * (x - state); }
    float HighPass(float x) { return x - LowPass(x); }

private:
    float k = 1, state = 0;
};

// Phase-accumulating oscillator; the frequency may change every sample.
class Oscillator {
public:
    explicit Oscillator(double phase = 0) : phase(phase) {}
    float Sine(double freq);
    float Saw(double freq);       // band-limited at the jumps (polyBLEP)
    float Triangle(double freq);
    double Phase() const { return phase; }

private:
    double phase;
};

// Formants of a vowel: frequency, bandwidth and level of four resonances.
struct Vowel {
    float freq[4];
    float width[4];
    float gain[4];
};
// 'a' (father), 'e' (bed), 'i' (see), 'o' (law), 'u' (boot), '@' (schwa), 'y' (nasal "ng").
Vowel VowelOf(char name);
Vowel Blend(const Vowel& from, const Vowel& to, float t);
// A vowel contour: vowels at times, blended in between.
std::function<Vowel(double)> VowelLine(std::vector<std::pair<double, char>> points);

// A formant voice over a glottal source: a band-limited sawtooth with the
// spectral tilt of the vocal folds, plus breath noise, through four parallel
// resonators. Growl adds a subharmonic and rough amplitude modulation.
struct VoiceParams {
    Curve pitch = Constant(120);     // Hz
    Curve level = Constant(1);       // 0..1
    Curve breath = Constant(0.05);   // share of aspiration noise, 0..1
    std::function<Vowel(double)> vowel = [](double) { return VowelOf('a'); };
    double formantScale = 1;         // above 1: smaller head, below 1: bigger
    double vibratoRate = 5, vibratoDepth = 0;  // depth as a fraction of the pitch
    double jitter = 0.004;           // slow random pitch wander, fraction
    double growl = 0;                // 0..1
    double tilt = 900;               // cutoff of the source's tilt filter
    std::uint64_t seed = 1;
};
Signal Voice(const VoiceParams& params, double seconds);

// Noise through a band-pass whose centre and width follow curves.
Signal FilteredNoise(double seconds, const Curve& centre, const Curve& q, const Curve& level, std::uint64_t seed,
                     bool pink = false);

// A mono room: parallel damped combs into series all-passes. Returns the
// input followed by the tail, wet and dry mixed.
Signal Reverb(const Signal& in, double roomSize, double damping, double wet, double dry, double tailSeconds);
// A feedback echo, returned with its tail.
Signal Echo(const Signal& in, double delaySeconds, double feedback, double wet, double tailSeconds,
            double damping = 3000);

// Adds source into target starting at a frame, growing the target as needed.
void Mix(Signal& target, const Signal& source, int offset, double gain = 1);
// Short fades at both ends so a one-shot starts and stops without a click.
void FadeEnds(Signal& s, double inSeconds, double outSeconds);
void Scale(Signal& s, double gain);
void RemoveDc(Signal& s, double cutoff = 25);
void ApplyFilter(Signal& s, Biquad filter);

// Loop seams. CrossfadeLoop takes a signal at least length + fade frames
// long and returns length frames whose last sample runs on into the first:
// the start is blended with what followed the end (equal power, since the
// two halves are unrelated). WrapTail folds everything after length back onto
// the start, for events and echoes that ring over the seam.
Signal CrossfadeLoop(const Signal& s, int length, int fade);
void WrapTail(Signal& s, int length);

// Levelling to a common loudness: the loudest 400 ms window of the signal
// weighted roughly as the ear hears (the deepest lows count less, presence
// a little more), in dB relative to full scale.
double Loudness(const Signal& s);
double PeakDb(const Signal& s);
constexpr double kTargetLoudness = -12.5;
constexpr double kCeilingDb = -1.0;
// Brings the sound to the target loudness, then keeps its peaks at the
// ceiling. One-shots use a look-ahead limiter; loops bend their peaks
// sample by sample instead, since a gain that moves would show at the seam.
void Level(Signal& s, bool loops);

// How far the jump from the last sample to the first stands out from the
// signal's ordinary sample-to-sample steps: the jump divided by the 99th
// percentile of the steps. Below about 1 the seam cannot be heard.
double SeamRatio(const Signal& s);

// Smoothstep from 0 to 1.
inline double Smooth(double x) { return x * x * (3 - 2 * x); }
// An envelope that rises over attack, holds and falls over release.
double Swell(double t, double start, double attack, double hold, double release);
// Slow random movement in -1..1; with a period it repeats after that many
// cycles, so loops built from it meet themselves.
double Wander(double t, double rate, int seed, int period = 0);
// A decaying sine whose pitch follows a curve: drops, bubbles, clacks.
Signal Ping(double seconds, const Curve& freq, double decay, double phase = 0, double attack = 0.0015);
// A short burst of band-passed noise with a sharp attack.
Signal Burst(double seconds, double centre, double q, double decay, std::uint64_t seed);

struct Syllable {
    double at, length, pitch;
    char vowel;
    double breath;  // share of air at the onset ("h")
};

// Sets a voice's pitch, level, vowel and breath curves from syllables; the
// level follows each syllable's own rise and decay.
void SpeakSyllables(VoiceParams& v, const std::vector<Syllable>& syllables, double slide);

}  // namespace synth
