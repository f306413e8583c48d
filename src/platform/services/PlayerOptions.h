#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ms {

enum class QualityPreset { Low, Medium, High };

// "low", "medium", "high".
const char* QualityPresetName(QualityPreset preset);

// What the player chose on the settings screen.
struct PlayerOptionValues {
    float masterVolume = 1.0f;    // 0..1
    float musicVolume = 0.7f;     // 0..1
    float effectsVolume = 1.0f;   // 0..1
    bool fullscreen = false;
    bool vsync = true;
    int frameCap = 60;            // 0 (none), 30, 60 or 120
    QualityPreset quality = QualityPreset::Medium;
    float cameraSensitivity = 1.0f;  // 0.25..2: scales how fast the view turns from input

    bool operator==(const PlayerOptionValues&) const = default;
};

// The player's options: <dataDir>/options.json, a JSON object kept apart from the progress store.
// Reading never fails: a field that is unknown, of the wrong kind or out of range is logged (file
// and field) and that field keeps its default; a file that is not a JSON object at all is renamed to
// options.json.broken-<UTC time> and the defaults are used until the next change writes a fresh file.
// Every change is written at once, to a temporary file renamed over the old one, so a crash or a
// full disk leaves the previous file whole.
class PlayerOptions {
public:
    static constexpr const char* kFileName = "options.json";
    static constexpr int kFrameCaps[] = {0, 30, 60, 120};
    static constexpr float kMinSensitivity = 0.25f;
    static constexpr float kMaxSensitivity = 2.0f;

    // The values a missing file or field takes (the shipped display settings, say). Call before Open.
    void SetDefaults(const PlayerOptionValues& defaults) { defaults_ = values_ = defaults; }
    const PlayerOptionValues& Defaults() const { return defaults_; }

    // Reads <dataDir>/options.json if there is one. An empty folder keeps the options in memory.
    void Open(const std::string& dataDir);
    const PlayerOptionValues& Values() const { return values_; }
    // Takes `values` (out-of-range ones brought into range) and, when they differ, saves them.
    // False when the file could not be written (logged; the values still apply for this run).
    bool Set(const PlayerOptionValues& values);
    // Grows by one with every change, so that whoever applies the options sees each change once.
    std::uint64_t Serial() const { return serial_; }
    // The file, or empty before Open or without a folder.
    const std::string& Path() const { return path_; }

    // Reads the text of an options file over `defaults`. `problems` gets one line per bad field,
    // naming `fileName` and the field. False (the defaults returned, one line in `problems`) when
    // the text is not a JSON object.
    static bool Parse(std::string_view text, const std::string& fileName, const PlayerOptionValues& defaults,
                      PlayerOptionValues& out, std::vector<std::string>& problems);
    static std::string ToJson(const PlayerOptionValues& values);
    // `values` with every field in its range (a frame cap to the nearest offered one).
    static PlayerOptionValues Clamped(PlayerOptionValues values);

private:
    bool Save();
    std::string MoveAside() const;

    PlayerOptionValues defaults_;
    PlayerOptionValues values_;
    std::string path_;
    std::uint64_t serial_ = 0;
};

}  // namespace ms
