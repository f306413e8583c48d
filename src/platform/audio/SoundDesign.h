#pragma once

#include <string>
#include <vector>

namespace ms {

// One voice of a synthesised sound: a waveform through an envelope, a pitch sweep, filters and a
// drive. In a music instrument `pitch` and `sweep` are ratios of the note's frequency, and a part
// without its own length lasts as long as the note is held.
struct SynthPart {
    enum class Wave { Sine, Square, Saw, Triangle, Noise };
    Wave wave = Wave::Sine;
    float pitch = 440.0f;   // Hz at the start
    float sweep = 0.0f;     // Hz at the end (exponential glide); 0: no sweep
    float start = 0.0f;     // seconds into the sound
    float length = 0.0f;    // seconds, release included; 0 in an instrument: the note's length
    float attack = 0.002f, decay = 0.0f, sustain = 1.0f, release = 0.02f;  // seconds, level 0..1
    float lowpass = 0.0f;   // Hz, 0: none; falls to lowpassEnd over the part when that is set
    float lowpassEnd = 0.0f;
    float highpass = 0.0f;  // Hz, 0: none
    float drive = 0.0f;     // soft clipping, 0: clean
    float vibrato = 0.0f, vibratoRate = 5.0f;  // depth in semitones, rate in Hz
    float gain = 0.5f;
};

// A sound effect: parts layered, the whole repeated `repeat` times `every` seconds apart, each
// repeat `repeatGain` times as loud as the one before.
struct SoundDesign {
    std::vector<SynthPart> parts;
    int repeat = 1;
    float every = 0.0f;
    float repeatGain = 1.0f;
    float gain = 1.0f;
    bool loop = false;  // made to be looped: tails fold into the start, no fade at the end
    float Length() const;  // seconds, until the last part of the last repeat ends
};

// A looping piece: instruments play patterns of steps, patterns play together in sections, the
// sections one after another; the piece's tails wrap round into its start so that it loops cleanly.
struct MusicDesign {
    struct Instrument {
        std::string name;
        std::vector<SynthPart> parts;
        float note = 440.0f;  // Hz of an "x" step
        float gain = 1.0f;
    };
    struct Step {
        float frequency = 0.0f;  // 0: a rest
        int length = 1;          // steps held
    };
    struct Pattern {
        std::string name;
        int instrument = 0;
        std::vector<Step> steps;
        float gain = 1.0f;
    };
    struct Section {
        std::vector<int> patterns;
        int repeat = 1;
        int steps = 0;  // the longest pattern's
    };
    float tempo = 120.0f;   // beats a minute
    int stepsPerBeat = 4;
    float gain = 1.0f;
    std::vector<Instrument> instruments;
    std::vector<Pattern> patterns;
    std::vector<Section> sections;
    float StepSeconds() const { return 60.0f / (tempo * static_cast<float>(stepsPerBeat)); }
    int TotalSteps() const;
    float Length() const { return static_cast<float>(TotalSteps()) * StepSeconds(); }
};

}  // namespace ms
