#include "platform/services/PrivateDir.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace ms {

bool PrivateDir::Ensure(const std::string& path, std::string* error) {
    namespace fs = std::filesystem;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (path.empty()) return fail("no folder given");
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    const fs::path dir = fs::path(path).lexically_normal();
    const fs::path parent = dir.has_filename() ? dir.parent_path() : dir.parent_path().parent_path();
    if (!parent.empty()) {
        fs::create_directories(parent, ec);
        if (ec) return fail("cannot create '" + parent.string() + "': " + ec.message());
    }
    const bool made = ::mkdir(path.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) {
        return fail("cannot create '" + path + "': " + std::error_code(errno, std::generic_category()).message());
    }
    if (!fs::is_directory(path, ec)) return fail("'" + path + "' exists and is not a folder");
    // mkdir's mode passes through the umask; set it exactly.
    if (made) ::chmod(path.c_str(), 0700);
    return true;
}

}  // namespace ms
