// The synthesiser over every sound and piece of music the game ships, and its description reader.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/ClipSamples.h"
#include "platform/audio/SoundDesignReader.h"
#include "platform/audio/Synth.h"
#include "platform/core/AssetTypes.h"
#include "platform/core/Engine.h"
#include "platform/scene/AssetLibrary.h"

namespace ms {
namespace {

using json = nlohmann::json;

// Renders sound and music descriptions to float samples and judges them by measurement: peak, root
// mean square level, sample count and zero crossings over chosen windows. One parameterised test
// takes its names from the shipped assets.json, then loads the asset library and renders the clip
// of that name. The other tests build small designs from inline JSON at 8000 samples a second, so
// that window bounds follow from times in seconds. The reader reports a mistake by calling back
// with a field path and a reason, which most callers here turn into an exception.
float Peak(const std::vector<float>& v) {
    float p = 0;
    for (float s : v) p = std::max(p, std::fabs(s));
    return p;
}

float Rms(const std::vector<float>& v, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    // Clamping makes the SIZE_MAX default mean "to the end". A window that starts at or past the
    // end gives 0 instead of dividing by nothing.
    to = std::min(to, v.size());
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(v[i]) * v[i];
    return to > from ? static_cast<float>(std::sqrt(sum / static_cast<double>(to - from))) : 0.0f;
}

// Called while the parameterised tests are being registered, before a test runs. The last two
// arguments of parse let it throw on bad JSON and skip comments in the text.
json ShippedAssets() {
    std::ifstream f(std::string(MECHSHIFT_TEST_DATA_DIR) + "/assets.json");
    std::stringstream text;
    text << f.rdbuf();
    return json::parse(text.str(), nullptr, true, true);
}

struct Shipped {
    std::string name;
    bool music;
};

std::vector<Shipped> ShippedSounds() {
    std::vector<Shipped> out;
    // Kept in a named variable because items() refers into the document while the loops run.
    const json doc = ShippedAssets();
    for (const auto& [name, entry] : doc.at("sounds").items()) out.push_back({name, false});
    for (const auto& [name, entry] : doc.at("music").items()) out.push_back({name, true});
    return out;
}

// Holds no state of its own; the parameter says which shipped entry to render and which level
// limits apply.
class ShippedSound : public testing::TestWithParam<Shipped> {};

// Every sound the game plays is as long as its clip says (the sources time it by that), audible
// but not deafening, and never past full scale. Music is louder on average (it plays on), effects
// may be short bursts.
TEST_P(ShippedSound, RendersToItsLengthAtAFairLevelWithoutClipping) {
    Engine engine{1};
    std::string error;
    ASSERT_TRUE(AssetLibrary::LoadAll(MECHSHIFT_TEST_DATA_DIR, error)) << error;
    // Music is looked up under the Sound kind too, which is what makes the cast hold for both. A
    // piece of music is told apart by its non-null music pointer, checked below.
    const auto* clip = static_cast<const AudioClip*>(Assets::Find(AssetKind::Sound, GetParam().name));
    ASSERT_NE(clip, nullptr);
    constexpr int kRate = 22050;
    const std::vector<float> s = ClipSamples::Generate(*clip, kRate);
    // Length times rate need not be whole: 0.33 s at 22050 gives 7276.5 samples. Two samples of
    // slack allow for rounding either way.
    EXPECT_NEAR(static_cast<double>(s.size()), clip->length * kRate, 2.0);
    EXPECT_LE(Peak(s), 1.0f);
    EXPECT_GT(Peak(s), 0.1f);
    const float rms = Rms(s);
    if (GetParam().music) {
        EXPECT_TRUE(rms > 0.05f && rms < 0.5f) << "rms " << rms;
        EXPECT_NE(clip->music, nullptr);
    } else {
        EXPECT_TRUE(rms > 0.01f && rms < 0.6f) << "rms " << rms;
    }
    // The library is shared static state, so it is emptied for the next parameter, after the last
    // use of clip.
    Assets::Clear();
}

INSTANTIATE_TEST_SUITE_P(Assets, ShippedSound, testing::ValuesIn(ShippedSounds()),
                         [](const testing::TestParamInfo<Shipped>& info) {
                             // Test names may hold only letters, digits and underscores, and must
                             // differ within the suite. The prefix keeps a sound and a piece of
                             // music with the same name apart; music called "boss-1" becomes
                             // "music_boss_1". The cast is needed because isalnum is undefined for
                             // negative char values.
                             std::string n = (info.param.music ? "music_" : "") + info.param.name;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

// Parses and reads one sound. A reported mistake throws, so a bad description fails the test at
// once instead of rendering something half read.
SoundDesign Design(const char* text) {
    return SoundDesignReader::ReadSound(json::parse(text), [](const std::string& f, const std::string& w) {
        throw std::runtime_error(f + ": " + w);
    });
}

TEST(Synth, EnvelopeSweepFilterAndRepeatsShapeTheSound) {
    constexpr int kRate = 8000;
    // Attack up, decay to the sustain level, release to nothing.
    const std::vector<float> adsr = Synth::Render(
        Design(R"({"parts": [{"wave": "square", "pitch": 200, "length": 1, "attack": 0.1, "decay": 0.2, "sustain": 0.25, "release": 0.3, "gain": 1}]})"),
        kRate);
    ASSERT_EQ(adsr.size(), 8000u);
    EXPECT_LT(Rms(adsr, 0, 200), Rms(adsr, 600, 800));          // rising
    EXPECT_GT(Rms(adsr, 700, 900), 2.5f * Rms(adsr, 3000, 5000));  // down to sustain
    EXPECT_LT(Rms(adsr, 7800, 8000), 0.2f * Rms(adsr, 3000, 5000));

    // A sweep down crosses zero less often at its end.
    const std::vector<float> sweep = Synth::Render(Design(R"({"parts": [{"pitch": 1000, "sweep": 100, "length": 1, "release": 0}]})"), kRate);
    // Counts sign changes between neighbouring samples, with zero taken as positive. A steady tone
    // crosses twice a cycle, so 800 samples (0.1 s) hold about 200 crossings at 1000 Hz and 20 at
    // 100 Hz. The end b must not pass the size of v.
    auto crossings = [](const std::vector<float>& v, std::size_t a, std::size_t b) {
        int n = 0;
        for (std::size_t i = a + 1; i < b; ++i) n += (v[i - 1] < 0) != (v[i] < 0);
        return n;
    };
    EXPECT_GT(crossings(sweep, 0, 800), 3 * crossings(sweep, 7000, 7800));

    // The low-pass takes the edge off noise: fewer zero crossings.
    const auto noise = Synth::Render(Design(R"({"parts": [{"wave": "noise", "length": 0.5}]})"), kRate);
    const auto dull = Synth::Render(Design(R"({"parts": [{"wave": "noise", "length": 0.5, "lowpass": 200}]})"), kRate);
    EXPECT_GT(crossings(noise, 0, 4000), 4 * crossings(dull, 0, 4000));

    // Three repeats 0.3 s apart, each quieter; the sound lasts until the last one ends.
    const SoundDesign thrice = Design(R"({"parts": [{"length": 0.1}], "repeat": 3, "every": 0.3, "repeatGain": 0.5})");
    EXPECT_FLOAT_EQ(thrice.Length(), 0.7f);
    const auto r = Synth::Render(thrice, kRate);
    EXPECT_GT(Rms(r, 0, 800), 1.5f * Rms(r, 2400, 3200));
    EXPECT_GT(Rms(r, 2400, 3200), 1.5f * Rms(r, 4800, 5600));
    EXPECT_LT(Rms(r, 1000, 2300), 0.01f);

    // Loud layers are scaled down whole, never clipped.
    EXPECT_LE(Peak(Synth::Render(Design(R"({"parts": [{"length": 0.2, "gain": 4}, {"wave": "saw", "length": 0.2, "gain": 4}], "gain": 4})"), kRate)),
              Synth::kPeak);
}

TEST(Synth, MusicLoopsWithoutASeamAndHoldsNotes) {
    // At tempo 120 a beat is 0.5 s, so a step is 0.25 s or 2000 samples at 8000. A "-" lengthens
    // the note before it and a "." is a rest. A4 is therefore held to sample 6000, and its release
    // is over by 8000, before the window for rests opens at 9000.
    const json piece = json::parse(R"({
        "tempo": 120, "stepsPerBeat": 2,
        "instruments": {"tone": {"parts": [{"wave": "sine", "release": 0.25}]}},
        "patterns": {"p": {"instrument": "tone", "steps": "A4 - - . . . . C5"}},
        "sections": [{"patterns": ["p"], "repeat": 2}]})");
    const MusicDesign m = SoundDesignReader::ReadMusic(piece, [](const std::string& f, const std::string& w) {
        throw std::runtime_error(f + ": " + w);
    });
    EXPECT_FLOAT_EQ(m.Length(), 4.0f);  // 16 steps of a quarter second
    ASSERT_EQ(m.patterns[0].steps[0].length, 3);
    const std::vector<float> s = Synth::Render(m, 8000);
    ASSERT_EQ(s.size(), 32000u);
    EXPECT_GT(Rms(s, 2000, 5000), 0.1f);   // A4 held over steps 1 to 3
    EXPECT_LT(Rms(s, 9000, 13000), 0.01f);  // rests

    // A last note ringing past the end is folded into the start.
    json tail = piece;
    // One pass is 8 steps, 2 s or 16000 samples. C5 starts at 14000 and is held to the very end,
    // so its 0.25 s release has 2000 samples left to sound. Those wrap to the start, and sound in
    // the first 400 samples can come from nowhere else.
    tail["patterns"]["p"]["steps"] = ". . . . . . . C5";
    tail["sections"][0]["repeat"] = 1;
    const std::vector<float> t = Synth::Render(SoundDesignReader::ReadMusic(tail, [](const std::string&, const std::string&) {}), 8000);
    ASSERT_EQ(t.size(), 16000u);
    EXPECT_GT(Rms(t, 0, 400), 0.05f);
    EXPECT_LT(Rms(t, 2500, 13000), 0.001f);
}

// Mistakes in descriptions are refused with the field's path.
TEST(SoundDesignReader, NamesTheFieldOfEachMistake) {
    // The flag picks the music or the sound reader; expected need only be part of the message.
    struct Case {
        const char* text;
        bool music;
        const char* expected;
    };
    // Indices in paths count from 0, but steps in a message count from 1, so "H4" in "C4 H4" is
    // step 2. The too-long sound lasts 2 * 10 + 50 = 70 s. The too-long piece has 8 * 64 = 512
    // steps; at tempo 20 a beat is 3 s, and 384 s means four steps to a beat when none are given.
    // A sound's part must state its length, while an instrument's part may be empty, and an
    // instrument's pitch has a range of its own.
    const Case cases[] = {
        {R"({"parts": []})", false, "parts: expected 1 to 32 entries"},
        {R"({"parts": [{"length": 0.1, "wave": "buzz"}]})", false, "parts[0].wave: unknown wave \"buzz\""},
        {R"({"parts": [{"length": 0.1}, {"pitch": 300}]})", false, "parts[1].length: missing"},
        {R"({"parts": [{"length": 0.1, "attack": "slow"}]})", false, "parts[0].attack: expected a number"},
        {R"({"parts": [{"length": 0.1, "sustain": 2}]})", false, "parts[0].sustain: expected 0 to 1, got 2"},
        {R"({"parts": [{"length": 0.1, "lowpassEnd": 200}]})", false, "parts[0].lowpassEnd: needs \"lowpass\""},
        {R"({"parts": [{"length": 0.1, "pich": 300}]})", false, "parts[0].pich: unknown key"},
        {R"({"parts": [{"length": 50}], "repeat": 3, "every": 10})", false, "parts: the sound lasts 70 s"},
        {R"({"parts": [{"length": 0.1}], "repeat": 2})", false, "every: missing"},
        {R"({"parts": [{"length": 0.1}], "repeat": 1.5, "every": 1})", false, "repeat: expected a whole number"},
        {R"({"instruments": {"a": {"parts": [{}]}}, "patterns": {"p": {"instrument": "b", "steps": "x"}}, "sections": [{"patterns": ["p"]}]})",
         true, "patterns.p.instrument: no instrument named \"b\""},
        {R"({"instruments": {"a": {"parts": [{}]}}, "patterns": {"p": {"instrument": "a", "steps": "C4 H4"}}, "sections": [{"patterns": ["p"]}]})",
         true, "patterns.p.steps: step 2: \"H4\" is not a note"},
        {R"({"instruments": {"a": {"parts": [{}]}}, "patterns": {"p": {"instrument": "a", "steps": "- C4"}}, "sections": [{"patterns": ["p"]}]})",
         true, "patterns.p.steps: \"-\" holds a note"},
        {R"({"instruments": {"a": {"parts": [{}], "note": "Q"}}, "patterns": {}, "sections": []})", true, "instruments.a.note: \"Q\" is not a note"},
        {R"({"instruments": {"a": {"parts": [{}]}}, "patterns": {"p": {"instrument": "a", "steps": "x"}}, "sections": [{"patterns": ["q"]}]})",
         true, "sections[0].patterns: no pattern named \"q\""},
        {R"({"tempo": 20, "instruments": {"a": {"parts": [{}]}}, "patterns": {"p": {"instrument": "a", "steps": "x x x x x x x x"}}, "sections": [{"patterns": ["p"], "repeat": 64}]})",
         true, "sections: the piece lasts 384 s"},
        {R"({"instruments": {"a": {"parts": [{"pitch": 440}]}}, "patterns": {"p": {"instrument": "a", "steps": "x"}}, "sections": [{"patterns": ["p"]}]})",
         true, "instruments.a.parts[0].pitch: expected 0.01 to 16"},
    };
    for (const Case& c : cases) {
        // Stays empty if the reader accepts the text, so a mistake that goes unreported fails the
        // search below as well.
        std::string error;
        try {
            // Throwing stops the reader at its first complaint. JSON syntax errors are not
            // runtime_errors, so a mistyped case escapes the catch and fails the test instead of
            // passing for a refusal.
            const auto fail = [](const std::string& f, const std::string& w) { throw std::runtime_error(f + ": " + w); };
            if (c.music) SoundDesignReader::ReadMusic(json::parse(c.text), fail);
            else SoundDesignReader::ReadSound(json::parse(c.text), fail);
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << "\n  gave: " << error;
    }
    // Equal temperament from A4 = 440: C4 is nine semitones lower, 440 / 2^(9/12) = 261.63. Octave
    // numbers change at C, so C4 lies below A4.
    EXPECT_FLOAT_EQ(SoundDesignReader::NoteFrequency("A4"), 440.0f);
    EXPECT_NEAR(SoundDesignReader::NoteFrequency("C4"), 261.63f, 0.01f);
    EXPECT_NEAR(SoundDesignReader::NoteFrequency("F#2"), 92.50f, 0.01f);
    EXPECT_NEAR(SoundDesignReader::NoteFrequency("Bb3"), 233.08f, 0.01f);
}

}  // namespace
}  // namespace ms
