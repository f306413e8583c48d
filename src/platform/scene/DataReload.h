#pragma once

#include <string>

namespace ms {

class Engine;
class SceneManager;

// Live reload of the game's data while it runs: a saved template, scene or animator file goes through
// the same checks as at start. A file with an error changes nothing and gives the usual one line; a
// good one takes effect at once:
// - templates: the whole set is read and checked again, then replaces the old set. Copies made from
//   now on are of the new data; live copies get each designer field that changed in the template,
//   unless their own value differs from the old template's (set in the scene or by the game);
// - an animator controller: animators playing it start over on the new one;
// - a scene: reloaded when it is the active one (a fresh start of it), otherwise only checked.
// Call it between frames.
class DataReload {
public:
    enum class Kind { Template, Scene, Animator, Other };

    struct Outcome {
        bool ok = true;
        std::string message;     // one line for the screen and the log
        int liveFieldsUpdated = 0;  // template reloads: fields brought to live copies
    };

    DataReload(Engine& engine, SceneManager* scenes, std::string dataDir);

    // What a file under the data folder is, by the folder it is in.
    Kind KindOf(const std::string& file) const;

    Outcome Reload(const std::string& file);
    Outcome ReloadTemplates();
    Outcome ReloadAnimator(const std::string& file);
    Outcome ReloadScene(const std::string& file);

private:
    Engine& engine_;
    SceneManager* scenes_;
    std::string dataDir_;
};

}  // namespace ms
