// Every sound of the screensaver, synthesised: weather, animals, the scene
// creatures and the visitors that leave with a shriek. Mono at 22 050 Hz;
// everything is levelled to one loudness with peaks at -1 dBFS.
#include <algorithm>
#include <cmath>

#include "Assets.h"
#include "Synth.h"

using namespace synth;

namespace {

// A loop skips the DC removal and the fades: a dip at either end would be heard as a gap at each
// repeat, so its maker must deliver a clean seam and deal with DC itself. Levelling comes last
// because the earlier steps change the samples it has to measure.
Sound Finish(Signal s, bool loops) {
    if (!loops) {
        RemoveDc(s);
        FadeEnds(s, 0.004, 0.08);
    }
    Level(s, loops);
    Sound sound;
    sound.sampleRate = kRate;
    sound.channels = 1;
    sound.samples = std::move(s);
    return sound;
}

// ---- Weather -------------------------------------------------------------

Signal Rain() {
    // The bed is rendered 1.5 s longer than the 10 s loop. CrossfadeLoop uses that surplus to
    // blend the end into the start, which hides the fact that neither the noise nor the slow swell
    // repeats after 10 s.
    const double length = 10, fade = 1.5;
    const int frames = Frames(length + fade);
    NoiseSource noise(101);
    Biquad hissLow(Biquad::HighPass, 900, 0.6), hissHigh(Biquad::LowPass, 7000, 0.6);
    Biquad bodyBand(Biquad::BandPass, 450, 0.8);
    Signal bed(frames);
    for (int i = 0; i < frames; ++i) {
        const double t = Seconds(i);
        const double swell = 0.85 + 0.15 * Wander(t, 0.4, 11);
        const float hiss = hissHigh.Process(hissLow.Process(noise.Pink()));
        const float body = bodyBand.Process(noise.Brown() * 4);
        bed[i] = static_cast<float>((hiss * 0.6 + body * 0.25) * swell);
    }
    // Finish leaves the DC of loops alone, so it is taken out here, before the seam is made.
    RemoveDc(bed);
    Signal loop = CrossfadeLoop(bed, Frames(length), Frames(fade));

    // Single drops over the wash: dense ticks on leaves and stone, and now and
    // then a heavier drop into a puddle.
    Random random(102);
    // Starts empty and relies on Mix to lengthen it as drops are placed.
    Signal drops;
    const int loopFrames = Frames(length);
    for (int k = 0; k < 1600; ++k) {
        // A drop may start on the very last frame. What then runs past the end is folded back by
        // WrapTail below, so the seam is as densely covered with drops as the rest.
        const int at = random.Int(0, loopFrames - 1);
        // Cubing pushes most drops towards silence: a draw of 0.5 gives 0.125 * 0.7 + 0.03 = about
        // 0.12, while the loudest reach 0.73. That leaves a few near drops over many distant ones.
        const double amp = std::pow(random.Uniform(), 3.0) * 0.7 + 0.03;
        Mix(drops, Burst(0.03, random.Range(1800, 6500), random.Range(1.5, 4), random.Range(0.002, 0.006), 1000 + k),
            at, amp);
    }
    for (int k = 0; k < 70; ++k) {
        const int at = random.Int(0, loopFrames - 1);
        // The tone climbs to 1.6 times its base within 40 ms, say from 1000 to 1600 Hz, which
        // gives the plop of a drop into water.
        const double base = random.Range(900, 2200);
        const double amp = random.Range(0.05, 0.18);
        Mix(drops, Ping(0.12, Line({{0, base}, {0.04, base * 1.6}}), random.Range(0.012, 0.03)), at, amp);
    }
    // Folded before the mix, so that the drops do not make the finished loop longer than the bed.
    WrapTail(drops, loopFrames);
    Mix(loop, drops, 0);
    return loop;
}

// One roll of thunder. Times are in seconds: it starts at `at`, rises linearly over `attack` to
// `level`, then dies away exponentially with time constant `decay`. Both durations are divisors in
// Thunder, so they must be above zero.
struct Peal {
    double at, attack, decay, level;
};

// Thunder: optional cracks (the close discharge), then rolling peals of
// low rumble whose texture is modulated by slow noise, in a wide space.
Signal Thunder(const std::vector<double>& cracks, const std::vector<Peal>& peals, double seconds, double cutoff,
               int seed) {
    // The result has exactly this many frames: the reverb tail is cut back to it at the end. Place
    // the peals so that they have mostly died away by then.
    const int frames = Frames(seconds);
    NoiseSource noise(seed);
    // Two low passes in series cut more steeply than one. The band above them adds some body, so
    // the thunder is not pure rumble.
    Biquad low1(Biquad::LowPass, cutoff, 0.7), low2(Biquad::LowPass, cutoff * 1.2, 0.6);
    Biquad midBand(Biquad::BandPass, cutoff * 2.2, 0.9);
    Signal s(frames);
    for (int i = 0; i < frames; ++i) {
        const double t = Seconds(i);
        double env = 0;
        for (const Peal& p : peals)
            if (t >= p.at) {
                // Peals overlap and add up. For {0.05, 0.03, 0.5, 1.0} at t = 0.58, u is 0.53: the
                // attack is over, and 0.5 s of decay leaves exp(-1), about 0.37 of the level.
                const double u = t - p.at;
                env += p.level * std::min(1.0, u / p.attack) * std::exp(-std::max(0.0, u - p.attack) / p.decay);
            }
        // Taking the absolute value of the faster wander folds its dips into extra swells, so the
        // roll surges more often than it sinks. The second wander has its own seed and moves
        // independently.
        const double roll = 0.55 + 0.45 * std::fabs(Wander(t, 7, seed)) + 0.25 * Wander(t, 2.3, seed + 1);
        const float rumble = low2.Process(low1.Process(noise.Brown() * 6));
        const float body = midBand.Process(noise.Pink());
        s[i] = static_cast<float>((rumble + body * 0.5) * env * roll);
    }
    // This generator runs on from crack to crack, so each spray gets its own timing and pitch,
    // although the noise seeds below are the same for every crack.
    Random random(seed + 7);
    for (double at : cracks) {
        // The crack: a bright tearing burst, then a spray of crackles.
        Mix(s, Burst(0.35, 1800, 0.35, 0.05, seed + 11), Frames(at), 2.2);
        Mix(s, Burst(0.6, 350, 0.6, 0.12, seed + 12), Frames(at), 2.0);
        for (int k = 0; k < 40; ++k) {
            // The power crowds the crackles towards the crack: a draw of 0.5 lands about 0.1 s
            // after it, not 0.15 s. None comes later than 0.3 s, so the fading factor in amp stays
            // positive, at about 0.14 or more.
            const double when = at + 0.3 * std::pow(random.Uniform(), 1.6);
            const double amp = (1 - (when - at) / 0.35) * random.Range(0.3, 1.2);
            Mix(s, Burst(0.02, random.Range(700, 4000), 2, 0.004, seed + 100 + k), Frames(when), amp);
        }
    }
    RemoveDc(s, 30);
    Signal wet = Reverb(s, 0.9, 0.6, 0.35, 0.85, 2.0);
    // Cuts the reverb tail to the requested length. The long fade that follows is needed because
    // the cut may fall in the middle of a ringing tail and would click.
    wet.resize(frames);
    FadeEnds(wet, 0.002, 1.2);
    return wet;
}

// The crack and the first peal share the same start, 0.05 s, so the discharge and its rumble are
// heard as one event. Keep them together when moving either.
Signal Thunder1() {
    return Thunder({0.05}, {{0.05, 0.03, 0.5, 1.0}, {0.5, 0.15, 0.9, 0.7}, {1.3, 0.2, 1.2, 0.45}, {2.4, 0.3, 1.0, 0.25}},
                   5.5, 220, 201);
}
// No crack, slower attacks and the lowest cutoff of the three: a storm still far off, loudest at
// its second peal.
Signal Thunder2() {
    return Thunder({}, {{0.2, 0.5, 0.8, 0.6}, {0.9, 0.3, 0.9, 0.9}, {1.8, 0.4, 1.1, 0.8}, {3.0, 0.4, 1.0, 0.5},
                        {4.1, 0.5, 0.9, 0.3}},
                   6.5, 190, 202);
}
// A double strike. Each of the two cracks has a peal starting with it, at 0.05 s and 0.75 s, and
// the cutoff is the highest of the three, so it sounds closest.
Signal Thunder3() {
    return Thunder({0.05, 0.75}, {{0.05, 0.02, 0.35, 0.9}, {0.75, 0.03, 0.6, 1.0}, {1.5, 0.2, 1.1, 0.6},
                                  {2.7, 0.3, 0.9, 0.3}},
                   5.5, 260, 203);
}

// One gust: a broad rush that swells and falls, with a hollow whistle riding
// on it, both following the gust's strength.
Signal Wind() {
    const double seconds = 7.5;
    const int frames = Frames(seconds);
    NoiseSource noise(301), whistleNoise(302);
    Biquad rush, whistle, whistle2;
    OnePole soften(1400);
    Signal s(frames);
    for (int i = 0; i < frames; ++i) {
        const double t = Seconds(i);
        // The swell's parts add up to 2.6 + 1.8 + 3.0 = 7.4 s, so the gust has died down just
        // before the 7.5 s buffer ends.
        const double gust = Swell(t, 0, 2.6, 1.8, 3.0) * (0.8 + 0.2 * Wander(t, 1.6, 303));
        // The gust moves slowly, so retuning every eighth frame is enough and saves work. Frame 0
        // is included, which matters: the three filters are default constructed and get their
        // first settings here.
        if (i % 8 == 0) {
            rush.Set(Biquad::BandPass, 280 + 520 * gust, 0.9);
            // The pitch follows the strength: at gust 0.5, before the wander, this whistle sits at
            // 710 Hz and the second at one and a half times that, 1065 Hz. Their separate wanders
            // keep the pair from moving in lockstep.
            whistle.Set(Biquad::BandPass, 520 + 380 * gust + 40 * Wander(t, 3, 304), 22);
            whistle2.Set(Biquad::BandPass, 1.5 * (520 + 380 * gust) + 50 * Wander(t, 2.5, 305), 30);
        }
        const float broad = soften.LowPass(rush.Process(noise.Pink()));
        const float tone = whistle.Process(whistleNoise.White()) + whistle2.Process(whistleNoise.White()) * 0.5f;
        // The whistle goes with the square of the gust and the rush with the gust itself, so at
        // half strength the whistle's factor is down to a quarter and it stands out mainly at the
        // peak.
        s[i] = static_cast<float>(broad * gust * 1.4 + tone * gust * gust * 6);
    }
    return s;
}

// ---- Animals -------------------------------------------------------------

Signal Cat() {
    VoiceParams v;
    // Pitch, vowel and level are separate curves over the same seconds, so a change in timing has
    // to be made in all three. The level ends at 1.75 s, inside the 1.8 s that are rendered.
    v.pitch = Line({{0, 430}, {0.18, 600}, {0.55, 720}, {0.95, 650}, {1.35, 520}, {1.7, 400}});
    v.vowel = VowelLine({{0, 'y'}, {0.12, 'i'}, {0.4, 'e'}, {0.75, 'a'}, {1.2, 'o'}, {1.55, 'u'}});
    v.level = [](double t) { return Swell(t, 0, 0.1, 1.3, 0.35); };
    v.breath = Constant(0.12);
    v.formantScale = 1.55;
    v.vibratoRate = 6.5;
    v.vibratoDepth = 0.018;
    v.jitter = 0.01;
    v.growl = 0.08;
    v.tilt = 1500;
    v.seed = 401;
    Signal s = Voice(v, 1.8);
    return Reverb(s, 0.55, 0.5, 0.18, 0.9, 0.8);
}

// Hoots: near-pure low tones with a soft onset, each rising a little and
// falling, heard across the dark from some distance.
Signal Owl() {
    struct Hoot {
        double at, length, pitch;
    };
    const Hoot hoots[] = {{0.05, 0.42, 330}, {0.85, 0.14, 345}, {1.1, 0.14, 345}, {1.38, 0.62, 320}};
    NoiseSource noise(501);
    OnePole breathTone(600);
    Signal s(Frames(2.2));
    for (const Hoot& h : hoots) {
        // A new oscillator for each hoot, so each begins at the same phase. The noise and its
        // filter run on through all of them.
        Oscillator osc;
        for (int i = 0; i < Frames(h.length); ++i) {
            const double t = Seconds(i);
            const double x = t / h.length;
            // A small arch on top of a slow fall. A hoot of 330 Hz peaks near 345 Hz a little over
            // a third of the way in and ends at 0.96 of its pitch, about 317 Hz.
            const double f = h.pitch * (1 + 0.06 * std::sin(kPi * std::min(1.0, x * 1.3)) - 0.04 * x);
            // 50 ms in and 120 ms out. In the 0.14 s hoots the two ramps overlap, so these never
            // reach full level and come out softer than the long ones.
            const double env = Smooth(std::min(1.0, t / 0.05)) * Smooth(std::min(1.0, (h.length - t) / 0.12));
            const float base = osc.Sine(f);
            // The overtones are computed from the oscillator's own phase, not from t, because the
            // frequency changes all the time and they would drift away from the fundamental
            // otherwise.
            const double phase = 2 * kPi * osc.Phase();
            const double tone = base + 0.16 * std::sin(2 * phase) + 0.05 * std::sin(3 * phase);
            const int at = Frames(h.at) + i;
            // The last hoot ends at 2.0 s of 2.2 s, so nothing is dropped with this table. The
            // test protects the buffer if a hoot is moved or lengthened.
            if (at < static_cast<int>(s.size()))
                s[at] += static_cast<float>((tone + breathTone.LowPass(noise.White()) * 0.3) * env);
        }
    }
    ApplyFilter(s, Biquad(Biquad::LowPass, 2500, 0.7));
    return Reverb(s, 0.6, 0.6, 0.2, 0.85, 1.2);
}

// A hoarse descending scream: the fundamental and its octave, roughened by
// fast random pitch and level wobble, echoed by the hills.
Signal Hawk() {
    const double seconds = 1.5;
    NoiseSource noise(601);
    OnePole pitchNoise(180), levelNoise(250);
    Oscillator osc;
    Biquad hoarse;
    const Curve pitch = Line({{0, 2100}, {0.12, 2700}, {0.5, 2450}, {1.1, 1900}, {1.5, 1500}});
    Signal s(Frames(seconds));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = Seconds(static_cast<int>(i));
        // The noise source is drawn several times per frame, for pitch, level and air, so that
        // these vary independently. Adding or removing a draw changes the whole scream.
        const double f = pitch(t) * (1 + pitchNoise.LowPass(noise.White()) * 0.25);
        const float base = osc.Sine(f);
        const double phase = 2 * kPi * osc.Phase();
        // The clamp keeps the level wobble between 0.3 and 1.0, so the scream gets rough but never
        // breaks off or turns upside down.
        const double rough = 0.65 + 0.35 * std::clamp(levelNoise.LowPass(noise.White()) * 6.0, -1.0, 1.0);
        // The breath band follows the wavering pitch, so the hoarseness belongs to the tone and is
        // not heard as separate hiss.
        if (i % 8 == 0) hoarse.Set(Biquad::BandPass, f, 5);
        const double air = hoarse.Process(noise.White()) * 0.5;
        const double env = Swell(t, 0, 0.06, 0.95, 0.45);
        s[i] = static_cast<float>((base + 0.35 * std::sin(2 * phase) + air) * rough * env);
    }
    Signal echoed = Echo(s, 0.32, 0.3, 0.35, 1.3, 2500);
    return Reverb(echoed, 0.6, 0.6, 0.15, 0.9, 0.6);
}

// Pitch and vowel are laid out in fractions of the length, so a howl can be stretched. Its attack
// and release are fixed times: 0.35 + (seconds - 1.1) + 0.75 adds up to the full length, which
// needs seconds to be above 1.1.
Signal Howl(double seconds, double scale, std::uint64_t seed) {
    VoiceParams v;
    v.pitch = [seconds, scale](double t) {
        const double x = t / seconds;
        const double rise = Smooth(std::min(1.0, x / 0.18));
        const double fall = x > 0.75 ? Smooth((x - 0.75) / 0.25) : 0;
        // At scale 1 the howl starts at 370 Hz, reaches 560 Hz after 18% of its length, holds, and
        // sinks to 410 Hz over the last quarter.
        return scale * (370 + 190 * rise - 150 * fall);
    };
    v.vowel = [seconds](double t) {
        const double x = t / seconds;
        return x < 0.2 ? Blend(VowelOf('u'), VowelOf('o'), float(Smooth(x / 0.2)))
                       : x < 0.8 ? VowelOf('o') : Blend(VowelOf('o'), VowelOf('u'), float(Smooth((x - 0.8) / 0.2)));
    };
    v.level = [seconds](double t) { return Swell(t, 0, 0.35, seconds - 1.1, 0.75); };
    v.breath = Constant(0.06);
    v.vibratoRate = 4.8;
    v.vibratoDepth = 0.012;
    v.jitter = 0.006;
    v.tilt = 450;
    v.formantScale = 1.05;
    v.seed = seed;
    return Voice(v, seconds);
}

Signal Wolf() {
    Signal s = Howl(4.2, 1.0, 701);
    // A second wolf joins about a major third higher (1.26). It ends at 1.7 + 3.0 = 4.7 s, later
    // than the first, so Mix has to lengthen the signal.
    Mix(s, Howl(3.0, 1.26, 702), Frames(1.7), 0.55);
    ApplyFilter(s, Biquad(Biquad::LowPass, 3500, 0.7));
    return Reverb(s, 0.88, 0.5, 0.35, 0.75, 1.8);
}

Signal Crow() {
    Signal s;
    for (int k = 0; k < 3; ++k) {
        VoiceParams v;
        const double top = 560 - 25 * k;
        v.pitch = Line({{0, top * 0.9}, {0.05, top}, {0.3, top * 0.82}});
        v.vowel = VowelLine({{0, 'a'}, {0.2, 'a'}, {0.3, 'o'}});
        v.level = [](double t) { return Swell(t, 0, 0.025, 0.2, 0.08); };
        v.breath = Constant(0.22);
        v.formantScale = 1.45;
        v.growl = 0.75;
        v.jitter = 0.03;
        v.tilt = 2600;
        v.seed = 801 + k;
        // The caws start at 0.05, 0.51 and 1.00 s. The comparison counts as 1 for the last one and
        // delays it by 30 ms, so that the rhythm is not mechanical. At 0.32 s each, they do not
        // overlap.
        Mix(s, Voice(v, 0.32), Frames(0.05 + 0.46 * k + 0.03 * (k == 2)));
    }
    return Reverb(s, 0.6, 0.5, 0.2, 0.9, 0.9);
}

// ---- Bats ----------------------------------------------------------------

// One bat passing: wing beats (band noise pulsed at the beat rate), with a
// few squeaks, over its own swell.
Signal BatPass(double seconds, Random& random, std::uint64_t seed) {
    NoiseSource noise(seed);
    Biquad wing(Biquad::BandPass, random.Range(900, 2200), 1.2);
    const double beat = random.Range(9, 16);
    const double beatPhase = random.Uniform();
    Signal s(Frames(seconds));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = Seconds(static_cast<int>(i));
        const double wingPhase = std::fmod(t * beat + beatPhase, 1.0);
        // The sixth power narrows each beat to a short flap: 1 in the middle of the beat, but only
        // about 0.125 a quarter of the way in. The phase stays within 0 to 1, so the sine does not
        // go negative.
        const double pulse = std::pow(std::sin(kPi * wingPhase), 6);
        const double env = std::sin(kPi * t / seconds);
        s[i] = static_cast<float>(wing.Process(noise.White()) * pulse * env * env);
    }
    const int squeaks = random.Int(1, 4);
    for (int k = 0; k < squeaks; ++k) {
        // Squeaks start at least 0.1 s before the end and last 35 ms at most, so they fit inside
        // the pass and do not lengthen it.
        const double at = random.Range(0.1, seconds - 0.1);
        const double f = random.Range(3800, 6500);
        const double len = random.Range(0.015, 0.035);
        Signal squeak = Ping(len, Line({{0, f * 1.15}, {len, f * 0.8}}), len * 0.5);
        const double env = std::sin(kPi * at / seconds);
        Mix(s, squeak, Frames(at), 0.8 * env);
    }
    return s;
}

Signal BatsLoop() {
    const double length = 6;
    const int frames = Frames(length);
    Random random(901);
    Signal s;
    for (int k = 0; k < 16; ++k) {
        const double span = random.Range(0.8, 2.0);
        Mix(s, BatPass(span, random, 910 + k), random.Int(0, frames - 1), random.Range(0.5, 1.0));
    }
    // Folding before the reverb lets bats that cross the seam excite the room at the start of the
    // loop as well.
    WrapTail(s, frames);
    // A faint room so the squeaks are not dry; its tail folds onto the start.
    Signal wet = Reverb(s, 0.5, 0.6, 0.12, 1.0, 1.0);
    WrapTail(wet, frames);
    return wet;
}

// ---- Exit visitors -------------------------------------------------------

// The witch: a shrill rising "eee" and then a cackle tumbling down.
Signal WitchCackle() {
    std::vector<Syllable> syllables;
    syllables.push_back({0.02, 0.5, 620, 'i', 0.5});
    double at = 0.55;
    // The laugh drops 30 Hz per syllable, from 860 to 500 Hz, while the syllables grow from 0.115
    // to 0.163 s, so it slows down as it falls. Every third one changes its vowel.
    for (int k = 0; k < 13; ++k) {
        const double length = 0.115 + 0.004 * k;
        syllables.push_back({at, length, 860 - 30.0 * k, k % 3 == 2 ? 'e' : 'a', 0.85});
        at += length + 0.012;
    }
    syllables.push_back({at + 0.04, 0.35, 420, 'e', 0.9});
    VoiceParams v;
    SpeakSyllables(v, syllables, 0.12);
    // Keeps the curve made by SpeakSyllables before v.pitch is replaced. The new curve calls this
    // copy once the opening is over; calling v.pitch instead would make it call itself.
    const Curve syllablePitch = v.pitch;
    // The opening "eee" climbs instead of falling.
    v.pitch = [syllablePitch](double t) { return t < 0.52 ? 560 + 360 * Smooth(t / 0.52) : syllablePitch(t); };
    v.formantScale = 1.2;
    v.growl = 0.18;
    v.jitter = 0.02;
    v.vibratoRate = 7;
    v.vibratoDepth = 0.02;
    v.tilt = 1800;
    v.seed = 1001;
    Signal s = Voice(v, 2.6);
    Signal wet = Reverb(s, 0.55, 0.5, 0.2, 0.9, 0.2);
    wet.resize(Frames(2.8), 0.0f);
    return wet;
}

// The skull: chattering teeth over a hollow laugh from deep inside it.
Signal SkullLaugh() {
    std::vector<Syllable> syllables;
    const double times[] = {0.25, 0.62, 0.98, 1.36};
    // Three short laughs and a long one, each 6 Hz lower than the one before: 105, 99, 93 and 87
    // Hz. The last ends at 2.06 s, within the 2.3 s voice.
    for (int k = 0; k < 4; ++k) syllables.push_back({times[k], k == 3 ? 0.7 : 0.24, 105 - 6.0 * k, 'o', 0.6});
    VoiceParams v;
    SpeakSyllables(v, syllables, 0.15);
    v.formantScale = 0.82;
    v.growl = 0.35;
    v.jitter = 0.015;
    v.tilt = 700;
    v.seed = 1101;
    Signal laugh = Voice(v, 2.3);
    // A short feedback echo makes the voice sound as if inside a shell.
    laugh = Echo(laugh, 0.011, 0.55, 0.7, 0.1, 2000);

    Random random(1102);
    Signal chatter;
    // The uneven step keeps the teeth from ticking like a clock. The envelope below runs out at
    // 0.25 + 1.6 + 0.6 = 2.45 s, which is also where the loop stops, so change both together.
    for (double t = 0.05; t < 2.45; t += random.Range(0.05, 0.11)) {
        const double env = Swell(t, 0, 0.25, 1.6, 0.6);
        Signal clack = Ping(0.03, Constant(random.Range(1400, 2200)), 0.003);
        Mix(clack, Ping(0.03, Constant(random.Range(2600, 3600)), 0.002), 0, 0.6);
        // The seed comes from the time. Clacks are at least 50 ms apart, so no two of them get the
        // same noise.
        Mix(clack, Burst(0.02, 3000, 1, 0.002, 1200 + static_cast<int>(t * 100)), 0, 0.8);
        Mix(chatter, clack, Frames(t), env * random.Range(0.5, 1.0));
    }
    Signal s = laugh;
    Mix(s, chatter, 0, 0.4);
    Signal wet = Reverb(s, 0.8, 0.4, 0.3, 0.85, 0.4);
    wet.resize(Frames(2.8), 0.0f);
    return wet;
}

// The vampire: a long hiss through bared teeth that bursts into a snarl.
Signal VampireHiss() {
    const double seconds = 2.8;
    // The hiss has two stages: the full one is over by 1.45 s, and a second at a fifth of its
    // level starts at 1.0 s, so breath stays under the snarl after the voice takes over.
    Signal hiss = FilteredNoise(seconds, Line({{0, 4200}, {1.0, 5200}, {2.8, 4600}}), Constant(1.6),
                                [](double t) { return Swell(t, 0, 0.6, 0.35, 0.5) + 0.2 * Swell(t, 1.0, 0.2, 1.0, 0.5); },
                                1201);
    VoiceParams v;
    // The voice's curves begin at 0.9 s because its level is silent before that. The breath share
    // falls from 0.7 to 0.3 within 0.2 s, which turns the hiss into a voiced snarl.
    v.pitch = Line({{0.9, 150}, {1.15, 190}, {1.8, 175}, {2.6, 120}});
    v.vowel = VowelLine({{0.9, 'e'}, {1.1, 'a'}, {2.0, 'a'}, {2.6, 'o'}});
    v.level = [](double t) { return Swell(t, 0.9, 0.12, 0.9, 0.7); };
    v.breath = Line({{0.9, 0.7}, {1.1, 0.3}});
    v.growl = 0.8;
    v.jitter = 0.03;
    v.formantScale = 0.95;
    v.tilt = 1500;
    v.seed = 1202;
    Signal s = Voice(v, seconds);
    Mix(s, hiss, 0, 0.6);
    Signal wet = Reverb(s, 0.6, 0.5, 0.2, 0.9, 0.0);
    // Fixes the length at 2.8 s whatever the reverb returns. Finish then fades the last 80 ms, so
    // the cut does not click.
    wet.resize(Frames(seconds));
    return wet;
}

// The mask: a demon's roar that rushes in with the air it pushes ahead.
Signal MaskRoar() {
    const double seconds = 2.8;
    Signal s;
    // The first two voices lie 3.5 Hz apart and beat against each other about three to four times
    // a second, which makes the roar throb. The third is close to an octave above and is mixed in
    // more quietly.
    const double pitches[] = {68, 71.5, 136.5};
    for (int k = 0; k < 3; ++k) {
        VoiceParams v;
        const double p = pitches[k];
        v.pitch = Line({{0, p * 0.85}, {1.2, p * 1.1}, {2.8, p * 0.8}});
        v.vowel = VowelLine({{0, 'u'}, {0.8, 'o'}, {1.4, 'a'}, {2.4, 'o'}});
        v.level = [](double t) { return Swell(t, 0.05, 1.3, 0.5, 0.9); };
        v.breath = Constant(0.15);
        v.growl = 0.85;
        v.jitter = 0.02;
        v.formantScale = 0.72;
        v.tilt = 1200;
        v.seed = 1301 + k;
        Mix(s, Voice(v, seconds), 0, k == 2 ? 0.4 : 1.0);
    }
    Signal whoosh = FilteredNoise(seconds, Line({{0, 300}, {1.5, 2600}, {2.8, 500}}), Constant(1.4),
                                  [](double t) { return Swell(t, 0, 1.5, 0.1, 1.1); }, 1304, true);
    Mix(s, whoosh, 0, 0.6);
    Signal wet = Reverb(s, 0.75, 0.5, 0.25, 0.85, 0.0);
    wet.resize(Frames(seconds));
    return wet;
}

// The bat swarm: dozens of bats that close in, whirl and are gone.
Signal BatSwarm() {
    const double seconds = 2.8;
    Random random(1401);
    Signal s;
    for (int k = 0; k < 45; ++k) {
        const double span = random.Range(0.5, 1.4);
        // Most bats arrive around the middle.
        const double centre = k < 4 ? 0.3 : 1.1 + 0.6 * (random.Uniform() + random.Uniform() + random.Uniform() - 1.5);
        // Three uniform draws added together give a bell shape, here between 0.2 and 2.0 s around
        // 1.1 s. The clamp keeps the whole pass in the buffer: an early bat centred at 0.3 s with
        // a span of 1.4 s would start at -0.4 s and is moved to 0.
        const double at = std::clamp(centre - span / 2, 0.0, seconds - span);
        Mix(s, BatPass(span, random, 1410 + k), Frames(at), random.Range(0.5, 1.0));
    }
    s.resize(Frames(seconds), 0.0f);
    Signal wet = Reverb(s, 0.5, 0.6, 0.15, 0.95, 0.0);
    wet.resize(Frames(seconds));
    return wet;
}

// ---- Scene creatures -----------------------------------------------------

// A ghost's moan: a breathy low voice swelling and wavering, doubled by
// slightly detuned copies, in a large space.
Signal GhostMoan(double low, double high, double scale, double seconds, std::uint64_t seed) {
    Signal s;
    for (int k = 0; k < 3; ++k) {
        VoiceParams v;
        // Factors 0.988, 1 and 1.012: at 200 Hz the voices are 2.4 Hz apart and drift slowly in
        // and out of step. Each is mixed at a third, so together they do not exceed the level of
        // one.
        const double detune = 1 + 0.012 * (k - 1);
        v.pitch = Line({{0, low * detune}, {seconds * 0.45, high * detune}, {seconds, low * 1.05 * detune}});
        v.vowel = VowelLine({{0, 'u'}, {seconds * 0.4, 'o'}, {seconds * 0.8, 'u'}});
        v.level = [seconds](double t) { return Swell(t, 0, seconds * 0.35, seconds * 0.2, seconds * 0.45); };
        v.breath = Constant(0.45);
        v.vibratoRate = 4.2 + 0.5 * k;
        v.vibratoDepth = 0.03;
        v.jitter = 0.01;
        v.formantScale = scale;
        v.tilt = 600;
        v.seed = seed + k;
        Mix(s, Voice(v, seconds), 0, 1.0 / 3);
    }
    return Reverb(s, 0.9, 0.4, 0.4, 0.7, 1.5);
}

Signal GraveyardApparition() { return GhostMoan(140, 200, 0.9, 2.4, 1501); }
Signal CryptPhantom() {
    Signal s = GhostMoan(330, 520, 1.15, 2.6, 1601);
    // The draught is mixed in after the moan's reverb and stays dry. Its 4.1 s cover the 2.6 s
    // moan and the 1.5 s asked of the reverb.
    Signal air = FilteredNoise(4.1, Line({{0, 400}, {1.2, 900}, {2.6, 500}}), Constant(3),
                               [](double t) { return Swell(t, 0, 1.0, 0.6, 1.5); }, 1605, true);
    Mix(s, air, 0, 0.25);
    return s;
}

// The small walker: a snuffling grumble and a nasty little chuckle.
Signal Walker() {
    // Speech starts at 0.35 s to leave room for the sniffs, which take 0.02 to 0.14 s and 0.17 to
    // 0.31 s. The three even syllables, 0.17 s apart and falling in pitch, are the chuckle.
    std::vector<Syllable> syllables = {{0.35, 0.16, 240, 'y', 0.7},
                                       {0.55, 0.13, 300, 'e', 0.8},
                                       {0.72, 0.13, 290, 'e', 0.8},
                                       {0.89, 0.13, 275, 'e', 0.8},
                                       {1.10, 0.42, 190, '@', 0.5}};
    VoiceParams v;
    SpeakSyllables(v, syllables, 0.1);
    v.formantScale = 1.35;
    v.growl = 0.55;
    v.jitter = 0.03;
    v.tilt = 1400;
    v.seed = 1701;
    Signal s = Voice(v, 1.7);
    // Two sniffs before it speaks.
    Mix(s, FilteredNoise(0.12, Constant(1600), Constant(2), [](double t) { return Swell(t, 0, 0.03, 0.03, 0.06); },
                         1702),
        Frames(0.02), 0.3);
    Mix(s, FilteredNoise(0.14, Constant(1500), Constant(2), [](double t) { return Swell(t, 0, 0.03, 0.04, 0.07); },
                         1703),
        Frames(0.17), 0.35);
    return Reverb(s, 0.5, 0.5, 0.15, 0.9, 0.5);
}

// The face rushing at the viewer: a scream climbing as it comes, over a
// rising rush of air, cut off as it arrives.
Signal RushingShriek() {
    const double seconds = 1.15;
    VoiceParams v;
    v.pitch = Line({{0, 330}, {0.9, 1050}, {1.15, 1100}});
    v.vowel = VowelLine({{0, 'o'}, {0.4, 'a'}, {0.85, 'e'}, {1.1, 'i'}});
    // The level starts at 0.2 and is still full at the end, so the raw voice begins and stops
    // abruptly.
    v.level = [](double t) { return 0.2 + 0.8 * Smooth(std::min(1.0, t / 0.9)); };
    v.breath = Constant(0.2);
    v.growl = 0.3;
    v.jitter = 0.02;
    v.vibratoRate = 9;
    v.vibratoDepth = 0.015;
    v.formantScale = 1.15;
    v.tilt = 2200;
    v.seed = 1801;
    Signal s = Voice(v, seconds);
    Signal rush = FilteredNoise(seconds, Line({{0, 400}, {1.15, 4000}}), Constant(1.2),
                                [](double t) { return std::pow(t / 1.15, 2.0); }, 1802, true);
    Mix(s, rush, 0, 0.5);
    // Short fades take the clicks off those hard edges. They come before the reverb, so the scream
    // stops dead but the room still rings on.
    FadeEnds(s, 0.005, 0.03);
    return Reverb(s, 0.7, 0.5, 0.3, 0.9, 0.9);
}

// Behind the blood-red window: a scream muffled by glass and walls.
Signal MuffledScream() {
    VoiceParams v;
    v.pitch = Line({{0, 520}, {0.25, 760}, {1.2, 700}, {1.7, 480}});
    v.vowel = VowelLine({{0, 'a'}, {1.2, 'a'}, {1.7, 'o'}});
    v.level = [](double t) { return Swell(t, 0, 0.12, 1.1, 0.5); };
    v.breath = Constant(0.15);
    v.growl = 0.25;
    v.jitter = 0.02;
    v.vibratoRate = 6;
    v.vibratoDepth = 0.03;
    v.formantScale = 1.2;
    v.tilt = 2000;
    v.seed = 1901;
    Signal s = Voice(v, 1.75);
    // Two low passes in a row give the steep loss of treble that a wall causes. They come before
    // the reverb, so the echo is fed with the muffled sound.
    ApplyFilter(s, Biquad(Biquad::LowPass, 1300, 0.8));
    ApplyFilter(s, Biquad(Biquad::LowPass, 1600, 0.6));
    return Reverb(s, 0.6, 0.7, 0.35, 0.8, 0.7);
}

// Heartbeats behind the glass, and blood dripping.
Signal Heartbeat() {
    Signal s(Frames(3.3));
    for (int k = 0; k < 4; ++k) {
        // One beat every 0.82 s, about 73 a minute, each with a weaker second thump 0.24 s later.
        const double at = 0.05 + 0.82 * k;
        Mix(s, Ping(0.3, Line({{0, 85}, {0.08, 50}}), 0.07, 0, 0.012), Frames(at), 1.0);
        Mix(s, Ping(0.3, Line({{0, 95}, {0.08, 60}}), 0.06, 0, 0.012), Frames(at + 0.24), 0.7);
        // The knock of each beat, so small speakers still carry it.
        Mix(s, Burst(0.12, 170, 1.2, 0.025, 1950 + k), Frames(at), 0.6);
        Mix(s, Burst(0.12, 190, 1.2, 0.02, 1960 + k), Frames(at + 0.24), 0.4);
    }
    // Heard through flesh and glass: only the low part of each beat.
    ApplyFilter(s, Biquad(Biquad::LowPass, 450, 0.7));
    // The drips are added after the low pass, which at 450 Hz would swallow most of their 1100 to
    // 1900 Hz.
    const double drips[] = {0.45, 1.35, 2.4};
    for (double at : drips) Mix(s, Ping(0.12, Line({{0, 1100}, {0.03, 1900}}), 0.02), Frames(at), 0.25);
    return Reverb(s, 0.4, 0.5, 0.15, 0.95, 0.4);
}

// ---- Witch's house -------------------------------------------------------

// The cauldron: bubbles of many sizes (each a rising decaying tone), a few
// big heavy ones, a low simmer and a breath of steam.
Signal Boiler() {
    const double length = 6, fade = 1.0;
    const int frames = Frames(length);
    Random random(2001);
    Signal bubbles;
    for (int k = 0; k < 190; ++k) {
        // Spreads the sizes evenly by ratio, not by Hz: 260 to 832 Hz, with a draw of 0.5 giving
        // about 465. Bigger, lower bubbles also ring longer: 9 / f is 35 ms at the bottom and 11
        // ms at the top.
        const double f = 260 * std::pow(3.2, random.Uniform());
        const double decay = 9.0 / f + random.Range(0.0, 0.01);
        // Five decay times long, when less than 1% of the level is left, so the end of the bubble
        // cannot be heard as a cut.
        Mix(bubbles, Ping(decay * 5, Line({{0, f}, {decay * 5, f * 1.9}}), decay, random.Uniform()),
            random.Int(0, frames - 1), random.Range(0.15, 0.55));
    }
    for (int k = 0; k < 12; ++k) {
        const double f = random.Range(110, 170);
        Mix(bubbles, Ping(0.3, Line({{0, f}, {0.3, f * 1.5}}), 0.06), random.Int(0, frames - 1), random.Range(0.7, 1.0));
        // The splash as it bursts.
        Mix(bubbles, Burst(0.06, 1800, 1, 0.015, 2100 + k), random.Int(0, frames - 1), 0.2);
    }
    // The bubbles are folded to the loop length on their own, as the bed below gets its seam from
    // a crossfade instead.
    WrapTail(bubbles, frames);

    NoiseSource noise(2002);
    Biquad simmer(Biquad::LowPass, 260, 0.7), steamLow(Biquad::HighPass, 2500, 0.7);
    Signal bed(Frames(length + fade));
    for (std::size_t i = 0; i < bed.size(); ++i)
        bed[i] = simmer.Process(noise.Brown()) * 0.12f + steamLow.Process(noise.Pink()) * 0.02f;
    RemoveDc(bed);
    Signal loop = CrossfadeLoop(bed, frames, Frames(fade));
    Mix(loop, bubbles, 0);
    return loop;
}

// The witch muttering to herself: phrases of made-up syllables, hissed and
// clicked consonants, a creaky voice with falling phrase melody.
Signal WitchBabble() {
    const double length = 7;
    Random random(2101);
    std::vector<Syllable> syllables;
    struct Consonant {
        double at;
        char kind;
    };
    std::vector<Consonant> consonants;
    double at = 0.25;
    // Repeated entries are weights: 'a' and 'e' come up twice as often as the other vowels, and a
    // quarter of the syllables ('-') have no consonant.
    const char vowels[] = {'a', 'e', 'i', 'o', 'u', '@', 'a', 'e'};
    const char kinds[] = {'s', 'x', 'k', 't', 'h', 'm', '-', '-'};
    while (true) {
        const int count = random.Int(4, 10);
        // An estimate, since the real lengths are not drawn yet; 0.16 s is close to the average
        // syllable. Ten syllables need 1.6 s, so such a phrase is refused once `at` is past 5.05
        // s, and the muttering ends there.
        const double phraseTime = count * 0.16;
        if (at + phraseTime > length - 0.35) break;
        const double top = random.Range(250, 300);
        for (int k = 0; k < count; ++k) {
            const char kind = kinds[random.Int(0, 7)];
            const double onset = kind == 's' || kind == 'x' ? 0.07 : kind == '-' ? 0.0 : 0.035;
            // 'h' and 'm' get no burst of their own. They act on the syllable instead: 'm' forces
            // the vowel 'y' and 'h' raises the last value from 0.3 to 0.9.
            if (kind != '-' && kind != 'h' && kind != 'm') consonants.push_back({at, kind});
            const double vowelLength = random.Range(0.08, 0.15);
            // The melody falls through the phrase: with four syllables the last is at 1 - 0.25 * 3
            // / 4 = 0.81 of the top, give or take the random spread. The product is a double, so k
            // / count is not cut to zero.
            const double pitch = top * (1 - 0.25 * k / count) * random.Range(0.93, 1.08);
            // The vowel starts at 70% of the onset and is longer by the other 30%, so it overlaps
            // the consonant yet ends where it would have. With an onset of 0.07 s it comes in
            // after 0.049 s and lasts 0.021 s longer.
            syllables.push_back(
                {at + onset * 0.7, vowelLength + onset * 0.3, pitch, kind == 'm' ? 'y' : vowels[random.Int(0, 7)],
                 kind == 'h' ? 0.9 : 0.3});
            at += onset + vowelLength + random.Range(0.0, 0.03);
        }
        at += random.Range(0.2, 0.45);
    }
    VoiceParams v;
    SpeakSyllables(v, syllables, 0.08);
    v.formantScale = 1.12;
    v.growl = 0.3;
    v.jitter = 0.025;
    v.tilt = 1300;
    v.seed = 2102;
    Signal s = Voice(v, length);
    for (std::size_t k = 0; k < consonants.size(); ++k) {
        const Consonant& c = consonants[k];
        const std::uint64_t seed = 2200 + k;
        switch (c.kind) {
        case 's': Mix(s, Burst(0.09, 5500, 2, 0.04, seed), Frames(c.at), 0.3); break;
        case 'x': Mix(s, Burst(0.09, 2800, 1.5, 0.04, seed), Frames(c.at), 0.35); break;
        case 'k': Mix(s, Burst(0.03, 1900, 2, 0.008, seed), Frames(c.at), 0.6); break;
        // In practice this is 't', the one remaining kind that is stored in the list.
        default: Mix(s, Burst(0.03, 3800, 2, 0.006, seed), Frames(c.at), 0.5); break;
        }
    }
    // Quiet gaps at both ends meet at the seam; the room's tail folds round.
    Signal wet = Reverb(s, 0.45, 0.6, 0.15, 1.0, 0.8);
    WrapTail(wet, Frames(length));
    return wet;
}

// Nothing is synthesised here: the lambda keeps the function pointer and the loop flag, and the
// sound is made when the lambda is called. Makers therefore take no arguments.
void Add(AssetSet& set, const char* path, Signal (*make)(), bool loops = false) {
    set.sounds.push_back({path, loops, [make, loops] { return Finish(make(), loops); }});
}

}  // namespace

// Pass true just for makers that return a seamless loop, as Finish will not smooth their ends; the
// rest are faded as one-shots.
void AddSounds(AssetSet& set) {
    Add(set, "rain.ogg", Rain, true);
    Add(set, "thunder01.ogg", Thunder1);
    Add(set, "thunder02.ogg", Thunder2);
    Add(set, "thunder03.ogg", Thunder3);
    Add(set, "wind.ogg", Wind);
    Add(set, "exit01.ogg", WitchCackle);
    Add(set, "exit02.ogg", SkullLaugh);
    Add(set, "exit03.ogg", VampireHiss);
    Add(set, "exit04.ogg", MaskRoar);
    Add(set, "exit05.ogg", BatSwarm);
    Add(set, "cat.ogg", Cat);
    Add(set, "owl.ogg", Owl);
    Add(set, "hawk.ogg", Hawk);
    Add(set, "wolf.ogg", Wolf);
    Add(set, "crow.ogg", Crow);
    Add(set, "bats.ogg", BatsLoop, true);
    Add(set, "scene01/monster01.ogg", GraveyardApparition);
    Add(set, "scene01/monster02.ogg", Walker);
    Add(set, "scene03/monster01.ogg", CryptPhantom);
    Add(set, "scene03/monster02.ogg", RushingShriek);
    Add(set, "scene03/bloodwindow01.ogg", MuffledScream);
    Add(set, "scene03/bloodwindow02.ogg", Heartbeat);
    Add(set, "scene02/boiler.ogg", Boiler, true);
    Add(set, "scene02/witchbla.ogg", WitchBabble, true);
}
