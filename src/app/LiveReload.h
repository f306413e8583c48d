#pragma once

#include <string>
#include <vector>

#include "platform/scene/DataReload.h"
#include "platform/services/FileWatcher.h"

namespace ms {

class GameSession;

// Windowed runs: watches the game data's templates, scenes and animators folders and reloads a file
// as soon as it is saved (or, with ReloadAll, everything the inspector's F5 asks for). Runs between
// frames; what happened comes back as one line per reload.
class LiveReload {
public:
    explicit LiveReload(GameSession& session);

    struct Line {
        std::string text;
        bool error = false;
    };
    // The saved files since the last call, each reloaded once.
    std::vector<Line> Poll();
    // Templates, animators and the active scene, as if all were saved at once.
    std::vector<Line> ReloadAll();

private:
    GameSession& session_;
    DataReload reload_;
    FileWatcher watcher_;
};

}  // namespace ms
