#pragma once

#include <string>
#include <vector>

namespace ms {

// Finds the game's read-only data folder (the one holding build.json) from any working directory,
// for a build-tree run and an installed program alike. $MECHSHIFT_DATA, when set, is the only folder
// taken: one that is missing or holds no game data is an error, never a reason to play the stock data.
class DataPaths {
public:
    static constexpr const char* kMarkerFile = "build.json";

    static constexpr const char* kOverrideVariable = "MECHSHIFT_DATA";

    // The game data folder as an absolute path: $MECHSHIFT_DATA when set, else the first candidate
    // that holds build.json. Empty when there is none; `error` (if given) then says why, naming the
    // folder of $MECHSHIFT_DATA.
    static std::string GameData(std::string* error = nullptr);

    // Folders to try without $MECHSHIFT_DATA, in order: <program dir>/../share/mechshift, the
    // install folder, the source folder.
    static std::vector<std::string> Candidates();
    // <folder of exePath>/../share/mechshift, normalised; empty for an empty path.
    static std::string BesideProgram(const std::string& exePath);
    // The first of `folders` that holds build.json, made absolute; empty when none does.
    static std::string FirstWithMarker(const std::vector<std::string>& folders);
};

}  // namespace ms
