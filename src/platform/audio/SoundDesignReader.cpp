/*
 * Builds SoundDesign and MusicDesign values from JSON, checking every field it takes on the way.
 * ReadSound and ReadMusic wrap each JSON object in a Fields, which refuses unknown keys, applies
 * defaults and ranges, and names the full path of a bad field. Both get their parts through
 * ReadParts, with a flag choosing between Hz and note ratios. Errors go to the caller's fail
 * function, which must not return: the lines after a call go on as if the check had passed.
 */
#include "platform/audio/SoundDesignReader.h"

#include <cmath>
#include <initializer_list>
#include <sstream>

#include "platform/core/DataFile.h"

namespace ms {
namespace {

using json = nlohmann::json;

// JSON has no comments, so keys that start with two slashes serve as notes and are passed over.
bool IsComment(const std::string& key) { return key.size() >= 2 && key[0] == '/' && key[1] == '/'; }

std::string Describe(const json& v) {
    std::string s = v.dump();
    // Keeps messages short: text over 40 characters is cut to 37 plus three dots.
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return std::string(v.type_name()) + " " + s;
}

// One object's keys, read with the path of the object in front of each field's name.
class Fields {
public:
    // Holds references to the object and the fail function, so both must outlive it; only the path
    // is its own copy.
    Fields(const json& object, std::string path, const SoundDesignReader::Fail& fail)
        : object_(object), path_(std::move(path)), fail_(fail) {
        if (!object.is_object()) fail_(path_, "expected an object, got " + Describe(object));
    }

    // Turns a misspelt key into an error, where it would otherwise silently leave the default in
    // place.
    void AllowOnly(std::initializer_list<const char*> keys) const {
        for (const auto& [key, value] : object_.items()) {
            bool known = IsComment(key);
            for (const char* k : keys) known = known || key == k;
            if (known) continue;
            std::string list;
            for (const char* k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
            fail_(Field(key), "unknown key (expected " + list + ")");
        }
    }
    bool Has(const char* key) const { return object_.contains(key); }
    const json& At(const char* key) const { return object_.at(key); }
    // "steps" under "patterns.lead" becomes "patterns.lead.steps"; at the top level, where the
    // path is empty, the key stands alone.
    std::string Field(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }
    const SoundDesignReader::Fail& Failer() const { return fail_; }

    // The fallback is returned without a range check, so a caller may use one outside lo..hi to
    // mean "not given".
    float Number(const char* key, float fallback, float lo, float hi) const {
        auto it = object_.find(key);
        if (it == object_.end()) return fallback;
        if (!it->is_number()) fail_(Field(key), "expected a number, got " + Describe(*it));
        const double v = it->get<double>();
        // Compared as a double, before narrowing to float; written as a negation so that a NaN
        // would fail as well.
        if (!(v >= lo && v <= hi)) {
            fail_(Field(key), "expected " + DataFile::Number(lo) + " to " + DataFile::Number(hi) + ", got " +
                                  DataFile::Number(static_cast<float>(v)));
        }
        return static_cast<float>(v);
    }
    int Integer(const char* key, int fallback, int lo, int hi) const {
        auto it = object_.find(key);
        if (it == object_.end()) return fallback;
        // A value written 3.0 is refused, since the parser stores it as a floating-point number.
        if (!it->is_number_integer() && !it->is_number_unsigned()) {
            fail_(Field(key), "expected a whole number, got " + Describe(*it));
        }
        // Read wide, so that a number too big for int is caught by the range check and not cut
        // down first.
        const long long v = it->get<long long>();
        if (v < lo || v > hi) {
            fail_(Field(key), "expected " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " + std::to_string(v));
        }
        return static_cast<int>(v);
    }
    std::string Text(const char* key, const std::string& fallback) const {
        auto it = object_.find(key);
        if (it == object_.end()) return fallback;
        if (!it->is_string()) fail_(Field(key), "expected a string, got " + Describe(*it));
        return it->get<std::string>();
    }
    // Gives a reference into the parsed document, not a copy, so it is valid only as long as that
    // document.
    const json& Array(const char* key, std::size_t lo, std::size_t hi) const {
        if (!Has(key)) fail_(Field(key), "missing");
        const json& a = At(key);
        if (!a.is_array()) fail_(Field(key), "expected an array, got " + Describe(a));
        if (a.size() < lo || a.size() > hi) {
            fail_(Field(key), "expected " + std::to_string(lo) + " to " + std::to_string(hi) + " entries, got " +
                                  std::to_string(a.size()));
        }
        return a;
    }

private:
    const json& object_;
    std::string path_;
    const SoundDesignReader::Fail& fail_;
};

constexpr float kMaxHz = 20000.0f;
constexpr std::size_t kMaxParts = 32;

// With `instrument` set, pitch and sweep are ratios of the played note (0.01 to 16, pitch 1 by
// default) and length may be left out; otherwise they are Hz and length is required.
SynthPart ReadPart(const json& item, const std::string& path, bool instrument, const SoundDesignReader::Fail& fail) {
    const Fields f(item, path, fail);
    f.AllowOnly({"wave", "pitch", "sweep", "start", "length", "attack", "decay", "sustain", "release", "lowpass",
                 "lowpassEnd", "highpass", "drive", "vibrato", "vibratoRate", "gain"});
    SynthPart p;
    const std::string wave = f.Text("wave", "sine");
    using W = SynthPart::Wave;
    if (wave == "sine") p.wave = W::Sine;
    else if (wave == "square") p.wave = W::Square;
    else if (wave == "saw") p.wave = W::Saw;
    else if (wave == "triangle") p.wave = W::Triangle;
    else if (wave == "noise") p.wave = W::Noise;
    else fail(f.Field("wave"), "unknown wave \"" + wave + "\" (expected sine, square, saw, triangle, noise)");
    // An instrument's pitches are ratios of the note played.
    const float lo = instrument ? 0.01f : 1.0f, hi = instrument ? 16.0f : kMaxHz;
    p.pitch = f.Number("pitch", instrument ? 1.0f : 440.0f, lo, hi);
    p.sweep = f.Number("sweep", 0.0f, 0.0f, hi);
    // Number has to admit 0, which means no sweep, so values between 0 and the lowest pitch are
    // refused here; in an effect 0.5 Hz fails, 0 and 1 pass.
    if (p.sweep != 0.0f && p.sweep < lo) fail(f.Field("sweep"), "expected 0 or " + DataFile::Number(lo) + " and more");
    p.start = f.Number("start", 0.0f, 0.0f, SoundDesignReader::kMaxSoundSeconds);
    // Needs its own check because Number would return the fallback 0 for a missing key without
    // complaint.
    if (!instrument && !f.Has("length")) fail(f.Field("length"), "missing");
    p.length = f.Number("length", 0.0f, instrument ? 0.0f : 0.001f, SoundDesignReader::kMaxSoundSeconds);
    // From here several defaults come from the fresh SynthPart, so changing them in the struct
    // changes them here too.
    p.attack = f.Number("attack", p.attack, 0.0f, 10.0f);
    p.decay = f.Number("decay", p.decay, 0.0f, 10.0f);
    p.sustain = f.Number("sustain", p.sustain, 0.0f, 1.0f);
    p.release = f.Number("release", p.release, 0.0f, 10.0f);
    p.lowpass = f.Number("lowpass", 0.0f, 0.0f, kMaxHz);
    p.lowpassEnd = f.Number("lowpassEnd", 0.0f, 0.0f, kMaxHz);
    if (p.lowpassEnd > 0.0f && p.lowpass == 0.0f) fail(f.Field("lowpassEnd"), "needs \"lowpass\" to start from");
    p.highpass = f.Number("highpass", 0.0f, 0.0f, kMaxHz);
    p.drive = f.Number("drive", 0.0f, 0.0f, 50.0f);
    p.vibrato = f.Number("vibrato", 0.0f, 0.0f, 12.0f);
    p.vibratoRate = f.Number("vibratoRate", p.vibratoRate, 0.0f, 100.0f);
    p.gain = f.Number("gain", p.gain, 0.0f, 4.0f);
    return p;
}

std::vector<SynthPart> ReadParts(const Fields& f, bool instrument) {
    const json& parts = f.Array("parts", 1, kMaxParts);
    std::vector<SynthPart> out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The index goes into the path, so an error reads like "instruments.bass.parts[0].pitch".
        out.push_back(ReadPart(parts[i], f.Field("parts[" + std::to_string(i) + "]"), instrument, f.Failer()));
    }
    return out;
}

}  // namespace

// Takes a letter A to G, an optional # or b, and one octave digit 0 to 8; returns 0 for anything
// else, which callers test as "not a note". A4 is 12 * 5 + 9 = 69 and gives 440 Hz; C#3 is 12 * 4
// + 1 = 49, twenty semitones lower, about 138.6 Hz.
float SoundDesignReader::NoteFrequency(const std::string& name) {
    if (name.size() < 2 || name.size() > 3) return 0.0f;
    // Counted from C, because octave numbers change at C and not at A.
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const char letter = name[0];
    if (letter < 'A' || letter > 'G') return 0.0f;
    int semitone = kSemitone[letter - 'A'];
    std::size_t i = 1;
    // May step outside 0..11, which is fine as the octave is added afterwards: Cb4 is 60 - 1 = 59,
    // the same as B3.
    if (name[i] == '#') ++semitone, ++i;
    else if (name[i] == 'b') --semitone, ++i;
    // The digit must be the last character. This is tested first, so "A#", with nothing after the
    // sharp, is refused before its missing digit is looked at.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return 0.0f;
    const int midi = 12 * (name[i] - '0' + 1) + semitone;
    return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
}

SoundDesign SoundDesignReader::ReadSound(const json& entry, const Fail& fail) {
    const Fields f(entry, "", fail);
    f.AllowOnly({"parts", "repeat", "every", "repeatGain", "gain", "loop"});
    SoundDesign s;
    s.parts = ReadParts(f, false);
    s.repeat = f.Integer("repeat", 1, 1, 64);
    s.every = f.Number("every", 0.0f, 0.0f, kMaxSoundSeconds);
    // A single play needs no spacing; with more, the default 0 would put all the repeats on top of
    // each other.
    if (s.repeat > 1 && !f.Has("every")) fail("every", "missing: how far apart the repeats are");
    s.repeatGain = f.Number("repeatGain", 1.0f, 0.0f, 1.0f);
    s.gain = f.Number("gain", 1.0f, 0.0f, 4.0f);
    if (f.Has("loop")) {
        if (!f.At("loop").is_boolean()) fail("loop", "expected true or false, got " + Describe(f.At("loop")));
        s.loop = f.At("loop").get<bool>();
    }
    // Each field can be within its range while start, length and repeats add up to too much, so
    // the total is checked once all are read.
    if (s.Length() > kMaxSoundSeconds) {
        fail("parts", "the sound lasts " + DataFile::Number(s.Length()) + " s, more than " +
                          DataFile::Number(kMaxSoundSeconds) + " s");
    }
    return s;
}

// Reads instruments, then patterns, then sections, because each stage turns names into indices in
// the list before it. Those lists must not be reordered afterwards.
MusicDesign SoundDesignReader::ReadMusic(const json& entry, const Fail& fail) {
    const Fields f(entry, "", fail);
    f.AllowOnly({"tempo", "stepsPerBeat", "gain", "instruments", "patterns", "sections"});
    MusicDesign m;
    // The lower bounds here and on stepsPerBeat keep StepSeconds from dividing by zero; 120 beats
    // with 4 steps each give 0.125 s a step.
    m.tempo = f.Number("tempo", m.tempo, 20.0f, 400.0f);
    m.stepsPerBeat = f.Integer("stepsPerBeat", m.stepsPerBeat, 1, 16);
    m.gain = f.Number("gain", 1.0f, 0.0f, 4.0f);

    auto object = [&](const char* key) -> const json& {
        if (!f.Has(key)) fail(key, "missing");
        const json& o = f.At(key);
        if (!o.is_object() || o.empty()) fail(key, "expected an object of name: entry, got " + Describe(o));
        return o;
    };
    // nlohmann::json iterates an object in key order, so indices follow the sorted names and not
    // the order in the file.
    for (const auto& [name, item] : object("instruments").items()) {
        if (IsComment(name)) continue;
        const Fields i(item, "instruments." + name, fail);
        i.AllowOnly({"parts", "note", "gain"});
        MusicDesign::Instrument inst;
        inst.name = name;
        inst.parts = ReadParts(i, true);
        const std::string note = i.Text("note", "A4");
        inst.note = NoteFrequency(note);
        // NoteFrequency reports failure as 0, so a bad name is caught here and never becomes a
        // silent "x" step.
        if (inst.note <= 0.0f) fail(i.Field("note"), "\"" + note + "\" is not a note (C0 to B8, as A4, C#3, Eb2)");
        inst.gain = i.Number("gain", 1.0f, 0.0f, 4.0f);
        m.instruments.push_back(std::move(inst));
    }
    for (const auto& [name, item] : object("patterns").items()) {
        if (IsComment(name)) continue;
        const Fields p(item, "patterns." + name, fail);
        p.AllowOnly({"instrument", "steps", "gain"});
        MusicDesign::Pattern pat;
        pat.name = name;
        const std::string inst = p.Text("instrument", "");
        // Stays -1 when no name matches; it must be settled before the steps, since "x" looks up
        // this instrument's note.
        pat.instrument = -1;
        for (std::size_t k = 0; k < m.instruments.size(); ++k)
            if (m.instruments[k].name == inst) pat.instrument = static_cast<int>(k);
        if (pat.instrument < 0) fail(p.Field("instrument"), "no instrument named \"" + inst + "\"");
        if (!p.Has("steps") || !p.At("steps").is_string()) fail(p.Field("steps"), "expected a string of steps (\"C3 - . x\")");
        std::istringstream tokens(p.At("steps").get<std::string>());
        std::string t;
        // Steps are separated by any white space, so a pattern can be spaced out into bars freely.
        while (tokens >> t) {
            if (pat.steps.size() >= 1024) fail(p.Field("steps"), "more than 1024 steps");
            if (t == "-") {
                if (pat.steps.empty()) fail(p.Field("steps"), "\"-\" holds a note, but none comes before it");
                // Lengthen the step the hold belongs to: the last one that is not a hold itself.
                for (std::size_t k = pat.steps.size(); k-- > 0;) {
                    // Holds have length 0 and are skipped, so a run of them all extends the same
                    // step; after a "." they lengthen the rest.
                    if (pat.steps[k].length > 0) {
                        ++pat.steps[k].length;
                        break;
                    }
                }
                // The hold still takes a place, so an entry's index is its time in steps: "C3 - .
                // x" gives lengths 2, 0, 1, 1 and four entries.
                pat.steps.push_back({0.0f, 0});
                continue;
            }
            MusicDesign::Step s;
            if (t == ".") s.frequency = 0.0f;
            else if (t == "x") s.frequency = m.instruments[static_cast<std::size_t>(pat.instrument)].note;
            else if ((s.frequency = NoteFrequency(t)) <= 0.0f) {
                // The step number in the message counts from 1 and includes holds and rests.
                fail(p.Field("steps"), "step " + std::to_string(pat.steps.size() + 1) + ": \"" + t +
                                           "\" is not a note, \"x\", \".\" or \"-\"");
            }
            pat.steps.push_back(s);
        }
        if (pat.steps.empty()) fail(p.Field("steps"), "no steps");
        pat.gain = p.Number("gain", 1.0f, 0.0f, 4.0f);
        m.patterns.push_back(std::move(pat));
    }
    const json& sections = f.Array("sections", 1, 64);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const Fields s(sections[i], "sections[" + std::to_string(i) + "]", fail);
        s.AllowOnly({"patterns", "repeat"});
        MusicDesign::Section sec;
        const json& names = s.Array("patterns", 1, 32);
        for (const json& n : names) {
            if (!n.is_string()) fail(s.Field("patterns"), "expected pattern names, got " + Describe(n));
            int found = -1;
            for (std::size_t k = 0; k < m.patterns.size(); ++k)
                if (m.patterns[k].name == n.get<std::string>()) found = static_cast<int>(k);
            if (found < 0) fail(s.Field("patterns"), "no pattern named \"" + n.get<std::string>() + "\"");
            sec.patterns.push_back(found);
            // A section lasts as long as its longest pattern: 16 and 12 steps give 16. The size is
            // the duration because holds have entries of their own.
            sec.steps = std::max(sec.steps, static_cast<int>(m.patterns[static_cast<std::size_t>(found)].steps.size()));
        }
        sec.repeat = s.Integer("repeat", 1, 1, 64);
        m.sections.push_back(std::move(sec));
    }
    // Checked last, as the length depends on the tempo and on all sections with their repeats.
    if (m.Length() > kMaxMusicSeconds) {
        fail("sections", "the piece lasts " + DataFile::Number(m.Length()) + " s, more than " +
                             DataFile::Number(kMaxMusicSeconds) + " s");
    }
    return m;
}

}  // namespace ms
