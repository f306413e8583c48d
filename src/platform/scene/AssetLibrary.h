#pragma once

#include <string>
#include <string_view>

namespace ms {

// Loads the game's shared assets into the program's Assets table, once at start: sprites, sounds and
// materials from DIR/assets.json, animator controllers from DIR/animators/*.json. All or nothing: on
// any error nothing is added and `error` holds one line naming the file and the place.
class AssetLibrary {
public:
    static bool LoadAll(const std::string& dataDir, std::string& error);
    // The assets.json part on its own; files named in it are looked for under `dataDir`.
    static bool LoadText(std::string_view text, const std::string& file, const std::string& dataDir, std::string& error);
};

}  // namespace ms
