/*
 * Finds the game data folder by looking for a marker file. A folder named by the environment
 * variable is final: if it is wrong, GameData fails instead of trying others. Otherwise the first
 * candidate holding the marker wins, in the order beside the program, installed, source tree.
 */
#include "platform/services/DataPaths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ms {

namespace fs = std::filesystem;

std::string DataPaths::GameData(std::string* error) {
    // The empty string signals failure even when the caller passes no error pointer.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::string();
    };
    // A variable set to nothing counts as not set.
    if (const char* env = std::getenv(kOverrideVariable); env && env[0] != '\0') {
        const std::string folder = env;
        std::error_code ec;
        const std::string named = std::string(kOverrideVariable) + " folder '" + folder + "'";
        if (!fs::is_directory(folder, ec)) return fail(named + " does not exist or is not a folder");
        const std::string found = FirstWithMarker({folder});
        if (found.empty()) return fail(named + " holds no game data (expected " + kMarkerFile + " in it)");
        return found;
    }
    const std::string found = FirstWithMarker(Candidates());
    if (found.empty()) return fail(std::string("cannot find the game data (a folder with ") + kMarkerFile + "); set " + kOverrideVariable);
    return found;
}

std::vector<std::string> DataPaths::Candidates() {
    std::vector<std::string> out;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, this candidate is left out and the compiled-in folders remain.
    if (!ec) out.push_back(BesideProgram(exe.string()));
#ifdef MECHSHIFT_INSTALL_DATA_DIR
    out.emplace_back(MECHSHIFT_INSTALL_DATA_DIR);
#endif
#ifdef MECHSHIFT_SOURCE_DATA_DIR
    out.emplace_back(MECHSHIFT_SOURCE_DATA_DIR);
#endif
    return out;
}

std::string DataPaths::BesideProgram(const std::string& exePath) {
    if (exePath.empty()) return {};
    // Purely textual: /opt/game/bin/app gives /opt/game/share/mechshift, whether or not it exists.
    return (fs::path(exePath).parent_path() / ".." / "share" / "mechshift").lexically_normal().string();
}

std::string DataPaths::FirstWithMarker(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        // An empty entry would make the marker path relative to the working directory.
        if (folder.empty()) continue;
        std::error_code ec;
        if (!fs::is_regular_file(fs::path(folder) / kMarkerFile, ec)) continue;
        const fs::path absolute = fs::absolute(folder, ec);
        return ec ? folder : absolute.lexically_normal().string();
    }
    return {};
}

}  // namespace ms
