#pragma once

#include <string>

namespace ms {

// A per-user folder for saved progress and records: made with its missing parents, the folder itself
// readable by its owner only.
class PrivateDir {
public:
    // True when `path` is a folder afterwards. A folder that already exists keeps its mode.
    // On failure `error` (if given) says what is wrong.
    static bool Ensure(const std::string& path, std::string* error);
};

}  // namespace ms
