/*
 * The constructor makes the folder and the destructor deletes it, with an empty path_ telling both
 * callers and cleanup that there is none.
 */
#include "app/TempDataDir.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ms {

TempDataDir::TempDataDir() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) {
        error_ = "no temporary folder: " + ec.message();
        return;
    }
    // mkdtemp makes it readable by its owner only.
    std::string pattern = (base / "mechshift-run-XXXXXX").string();
    // Replaces the trailing X's in place, so pattern holds the real folder name afterwards.
    if (!::mkdtemp(pattern.data())) {
        error_ = "cannot make a folder under '" + base.string() + "': " +
                 std::error_code(errno, std::generic_category()).message();
        return;
    }
    path_ = pattern;
}

TempDataDir::~TempDataDir() {
    if (path_.empty()) return;
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing from the destructor.
    std::filesystem::remove_all(path_, ec);
}

}  // namespace ms
