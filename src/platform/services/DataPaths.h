#pragma once

#include <string>
#include <vector>

namespace ms {

// Finds the game's read-only data folder (the one holding build.json) from any working directory,
// for a build-tree run and an installed program alike.
class DataPaths {
public:
    static constexpr const char* kMarkerFile = "build.json";

    // The first candidate folder that holds build.json, as an absolute path; empty when none does.
    static std::string GameData();

    // Folders to try, in order: $MECHSHIFT_DATA, <program dir>/../share/mechshift, the install
    // folder, the source folder.
    static std::vector<std::string> Candidates();
    // <folder of exePath>/../share/mechshift, normalised; empty for an empty path.
    static std::string BesideProgram(const std::string& exePath);
    // The first of `folders` that holds build.json, made absolute; empty when none does.
    static std::string FirstWithMarker(const std::vector<std::string>& folders);
};

}  // namespace ms
