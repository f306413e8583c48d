/*
 * Keeps the player's options in memory and mirrors them to a JSON file. Open resets to the
 * defaults and lets Parse lay the file's valid fields over them; Set passes new values through
 * Clamped, and only a real difference raises serial_ and reaches Save. Parse refuses a number that
 * is out of range, while Clamped pulls it to the nearest limit. An empty path_ means there is no
 * file, and Save then has nothing to do.
 */
#include "platform/services/PlayerOptions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/DataFile.h"
#include "platform/core/Log.h"
#include "platform/services/PrivateDir.h"
#include "platform/services/UtcTime.h"

namespace ms {
namespace {

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

// Uses lstat so that a symbolic link counts as present even when its target is gone; MoveAside
// then passes over that name too.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The rename of a fresh file only survives a power cut once the folder's entry is on disk too.
void SyncFolder(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The strict comparison lets the earlier, lower cap win a tie: 45 is 15 away from both 30 and 60
// and gives 30. A cap of 10 is nearest to 0, which means no cap, and 500 gives 120.
int NearestFrameCap(int cap) {
    int best = PlayerOptions::kFrameCaps[0];
    for (const int c : PlayerOptions::kFrameCaps)
        if (std::abs(c - cap) < std::abs(best - cap)) best = c;
    return best;
}

// Takes a long long so that a huge number from the file is compared before it is narrowed:
// 4294967326 would wrap to 30 as a 32-bit int.
bool IsFrameCap(long long cap) {
    return std::find(std::begin(PlayerOptions::kFrameCaps), std::end(PlayerOptions::kFrameCaps), cap) !=
           std::end(PlayerOptions::kFrameCaps);
}

}  // namespace

const char* QualityPresetName(QualityPreset preset) {
    switch (preset) {
        case QualityPreset::Low: return "low";
        case QualityPreset::Medium: return "medium";
        case QualityPreset::High: return "high";
    }
    return "medium";
}

PlayerOptionValues PlayerOptions::Clamped(PlayerOptionValues v) {
    // NaN passes through std::clamp unchanged, and as it never equals itself, Set would then see a
    // change on every call. Infinities take the same fallback of 1.
    const auto unit = [](float x) { return std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : 1.0f; };
    v.masterVolume = unit(v.masterVolume);
    v.musicVolume = unit(v.musicVolume);
    v.effectsVolume = unit(v.effectsVolume);
    v.cameraSensitivity = std::isfinite(v.cameraSensitivity)
                              ? std::clamp(v.cameraSensitivity, kMinSensitivity, kMaxSensitivity)
                              : 1.0f;
    v.frameCap = NearestFrameCap(v.frameCap);
    return v;
}

bool PlayerOptions::Parse(std::string_view text, const std::string& fileName, const PlayerOptionValues& defaults,
                          PlayerOptionValues& out, std::vector<std::string>& problems) {
    // Filled before anything can fail, so the caller holds usable values even when the result is
    // false.
    out = defaults;
    nlohmann::json doc;
    if (std::string why; !DataFile::Parse(text, fileName, doc, why)) {
        problems.push_back(why);
        return false;
    }
    if (!doc.is_object()) {
        problems.push_back(fileName + ": expected a JSON object of options, found " + std::string(doc.type_name()));
        return false;
    }
    // Each bad field is reported and keeps its default; the rest of the file still counts.
    const auto bad = [&](const std::string& key, const std::string& want, const nlohmann::json& value) {
        problems.push_back(fileName + ": field \"" + DataFile::Printable(key, 60) + "\": expected " + want +
                           ", found " + DataFile::Shown(value) + "; using the default");
    };
    const auto unitField = [&](const std::string& key, const nlohmann::json& value, float& field) {
        // The range is tested as a double: 1.00000001 is refused here, but would round to exactly
        // 1 as a float and pass.
        if (value.is_number() && value.get<double>() >= 0.0 && value.get<double>() <= 1.0) {
            field = value.get<float>();
        } else {
            bad(key, "a number from 0 to 1", value);
        }
    };
    const auto boolField = [&](const std::string& key, const nlohmann::json& value, bool& field) {
        if (value.is_boolean()) field = value.get<bool>();
        else bad(key, "true or false", value);
    };
    for (const auto& [key, value] : doc.items()) {
        // Keys that start with two slashes serve as comments in the file and are skipped without a
        // report.
        if (key.rfind("//", 0) == 0) continue;
        if (key == "masterVolume") unitField(key, value, out.masterVolume);
        else if (key == "musicVolume") unitField(key, value, out.musicVolume);
        else if (key == "effectsVolume") unitField(key, value, out.effectsVolume);
        else if (key == "fullscreen") boolField(key, value, out.fullscreen);
        else if (key == "vsync") boolField(key, value, out.vsync);
        else if (key == "frameCap") {
            // Only whole numbers count: 60.0 is a floating-point value to the JSON library and is
            // reported, though it equals an offered cap.
            const bool whole = value.is_number_integer() || value.is_number_unsigned();
            if (whole && IsFrameCap(value.get<long long>())) out.frameCap = value.get<int>();
            else bad(key, "0 (no cap), 30, 60 or 120", value);
        } else if (key == "quality") {
            // A value that is not a string becomes an empty name, which matches no preset and so
            // ends in the report below.
            const std::string name = value.is_string() ? value.get<std::string>() : "";
            if (name == "low") out.quality = QualityPreset::Low;
            else if (name == "medium") out.quality = QualityPreset::Medium;
            else if (name == "high") out.quality = QualityPreset::High;
            else bad(key, "\"low\", \"medium\" or \"high\"", value);
        } else if (key == "cameraSensitivity") {
            // -1 lies below kMinSensitivity, so a value that is not a number fails the same range
            // test.
            const double s = value.is_number() ? value.get<double>() : -1.0;
            if (s >= kMinSensitivity && s <= kMaxSensitivity) out.cameraSensitivity = static_cast<float>(s);
            else bad(key, "a number from 0.25 to 2", value);
        } else {
            problems.push_back(fileName + ": unknown field \"" + DataFile::Printable(key, 60) + "\"; ignored");
        }
    }
    return true;
}

std::string PlayerOptions::ToJson(const PlayerOptionValues& v) {
    // Rounded so the file reads as the screen shows it (0.7, not 0.699999988).
    const auto round = [](float x) { return std::round(static_cast<double>(x) * 1000.0) / 1000.0; };
    // The ordered type writes the fields in the order they are added here; the plain json type
    // would sort them by name.
    nlohmann::ordered_json j;
    j["masterVolume"] = round(v.masterVolume);
    j["musicVolume"] = round(v.musicVolume);
    j["effectsVolume"] = round(v.effectsVolume);
    j["fullscreen"] = v.fullscreen;
    j["vsync"] = v.vsync;
    j["frameCap"] = v.frameCap;
    // These names must stay the ones Parse accepts, or a saved quality would fall back to the
    // default at the next Open.
    j["quality"] = QualityPresetName(v.quality);
    j["cameraSensitivity"] = round(v.cameraSensitivity);
    return j.dump(2) + "\n";
}

void PlayerOptions::Open(const std::string& dataDir) {
    values_ = defaults_;
    path_.clear();
    // Raised even when no file is found, since the values may have gone back to the defaults and
    // have to be applied again.
    ++serial_;
    if (dataDir.empty()) return;
    path_ = (std::filesystem::path(dataDir) / kFileName).string();
    if (!Exists(path_)) return;

    std::string text, why;
    if (!DataFile::ReadText(path_, text, why)) {
        // Not a file we may read (a folder, a device): it is no damaged file of ours to move.
        Log::Write("PlayerOptions: " + why + "; using the default options");
        // path_ stays set, so a later change still tries to save there.
        return;
    }
    std::vector<std::string> problems;
    PlayerOptionValues read;
    const bool parsed = Parse(text, path_, defaults_, read, problems);
    for (const std::string& line : problems) Log::Write("PlayerOptions: " + line);
    if (parsed) {
        values_ = read;
        return;
    }
    const std::string aside = MoveAside();
    Log::Write("PlayerOptions: '" + path_ + "' is damaged; " +
               (aside.empty() ? std::string("it could not be moved aside") : "kept as '" + aside + "'") +
               ", the default options are used and a fresh file is written at the next change");
}

std::string PlayerOptions::MoveAside() const {
    const std::string base = path_ + ".broken-" + UtcTime::Compact(UtcTime::Now());
    std::string target = base;
    // rename silently replaces an existing file, so a name already taken gets -2, then -3, and
    // earlier broken files are kept.
    for (int n = 2; Exists(target); ++n) target = base + "-" + std::to_string(n);
    if (::rename(path_.c_str(), target.c_str()) != 0) return {};
    return target;
}

bool PlayerOptions::Set(const PlayerOptionValues& values) {
    const PlayerOptionValues clamped = Clamped(values);
    // Compares the clamped values: a volume of 1.5 when 1 is already held is no change, so neither
    // the serial nor the file is touched.
    if (clamped == values_) return true;
    values_ = clamped;
    // Raised before saving, because the new values apply to this run even if the write fails.
    ++serial_;
    return Save();
}

bool PlayerOptions::Save() {
    if (path_.empty()) return true;
    const std::string folder = std::filesystem::path(path_).parent_path().string();
    std::string why;
    if (!PrivateDir::Ensure(folder, &why)) {
        Log::Write("PlayerOptions: cannot save '" + path_ + "': " + why);
        return false;
    }
    // The temporary sits in the same folder because rename can replace a file in one step only
    // within one filesystem.
    const std::string temp = path_ + ".tmp";
    const int fd = PrivateDir::OpenFile(temp, O_WRONLY | O_CREAT | O_TRUNC, &why);
    if (fd < 0) {
        Log::Write("PlayerOptions: cannot save '" + path_ + "': " + temp + ": " + why);
        return false;
    }
    const std::string text = ToJson(values_);
    std::size_t done = 0;
    int err = 0;
    // write may take only part of the text, so done marks where to go on. An interrupted call is
    // repeated, and a result of 0 becomes EIO so that the loop cannot spin.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // The data must be on disk before the rename, or a power cut could leave the final name on an
    // incomplete file. err keeps the first failure, and each later step runs only without one,
    // except close, which must always release the descriptor.
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temp.c_str(), path_.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        Log::Write("PlayerOptions: cannot save '" + path_ + "': " + ErrnoText(err));
        return false;
    }
    SyncFolder(folder);
    return true;
}

}  // namespace ms
