/*
 * Passes game data files to DataReload and turns outcomes into text lines with an error flag. Poll
 * works from the changes the watcher has gathered, while ReloadAll goes through templates,
 * animators and the active scene without asking the watcher.
 */
#include "app/LiveReload.h"

#include <algorithm>
#include <filesystem>

#include "app/GameSession.h"
#include "platform/scene/SceneManager.h"

namespace ms {

LiveReload::LiveReload(GameSession& session)
    : session_(session), reload_(session.engine(), &session.scenes(), session.config().gameData) {
    for (const char* folder : {"templates", "scenes", "animators"})
        watcher_.Watch((std::filesystem::path(session.config().gameData) / folder).string());
}

std::vector<LiveReload::Line> LiveReload::Poll() {
    std::vector<Line> lines;
    bool templatesDone = false;  // one template reload takes in every template file
    for (const std::string& file : watcher_.TakeChanged()) {
        const DataReload::Kind kind = reload_.KindOf(file);
        if (kind == DataReload::Kind::Other) continue;  // editors' backup and swap files
        if (kind == DataReload::Kind::Template) {
            // Three templates saved together thus give one reload and one line.
            if (templatesDone) continue;
            templatesDone = true;
        }
        const DataReload::Outcome out = reload_.Reload(file);
        lines.push_back({out.message, !out.ok});
    }
    return lines;
}

std::vector<LiveReload::Line> LiveReload::ReloadAll() {
    namespace fs = std::filesystem;
    std::vector<Line> lines;
    const DataReload::Outcome t = reload_.ReloadTemplates();
    lines.push_back({t.message, !t.ok});
    std::error_code ec;
    const fs::path animators = fs::path(session_.config().gameData) / "animators";
    std::vector<fs::path> files;
    // With an error code passed in, a missing folder gives an empty loop instead of an exception.
    for (const fs::directory_entry& f : fs::directory_iterator(animators, ec))
        if (f.path().extension() == ".json") files.push_back(f.path());
    // Directory order is unspecified; sorting makes the order of reloads and errors repeatable.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        const DataReload::Outcome a = reload_.ReloadAnimator(f.string());
        // Animators report failures only, whereas templates and the scene add a line either way.
        if (!a.ok) lines.push_back({a.message, true});
    }
    const std::string active = session_.scenes().ActiveSceneName();
    if (!active.empty()) {
        const DataReload::Outcome s =
            reload_.ReloadScene((fs::path(session_.config().gameData) / "scenes" / (active + ".json")).string());
        lines.push_back({s.message, !s.ok});
    }
    return lines;
}

}  // namespace ms
