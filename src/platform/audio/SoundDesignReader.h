#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/audio/SoundDesign.h"

namespace ms {

// Reads sound and music descriptions from assets.json entries, strictly: an unknown key, a value of
// the wrong kind or out of its range, a note that is not one, a pattern naming no instrument, each
// goes to `fail` with the field's path ("parts[1].attack"), and `fail` must not return (it throws).
class SoundDesignReader {
public:
    using Fail = std::function<void(const std::string& field, const std::string& what)>;

    static constexpr float kMaxSoundSeconds = 60.0f;
    static constexpr float kMaxMusicSeconds = 180.0f;

    static SoundDesign ReadSound(const nlohmann::json& entry, const Fail& fail);
    static MusicDesign ReadMusic(const nlohmann::json& entry, const Fail& fail);
    // "A4" is 440 Hz; "C#3", "Eb2", octaves 0 to 8. 0 when `name` is no note.
    static float NoteFrequency(const std::string& name);
};

}  // namespace ms
