#include "platform/services/DataPaths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ms {

namespace fs = std::filesystem;

std::string DataPaths::GameData() { return FirstWithMarker(Candidates()); }

std::vector<std::string> DataPaths::Candidates() {
    std::vector<std::string> out;
    if (const char* env = std::getenv("MECHSHIFT_DATA"); env && env[0] != '\0') out.emplace_back(env);
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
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
    return (fs::path(exePath).parent_path() / ".." / "share" / "mechshift").lexically_normal().string();
}

std::string DataPaths::FirstWithMarker(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        std::error_code ec;
        if (!fs::is_regular_file(fs::path(folder) / kMarkerFile, ec)) continue;
        const fs::path absolute = fs::absolute(folder, ec);
        return ec ? folder : absolute.lexically_normal().string();
    }
    return {};
}

}  // namespace ms
