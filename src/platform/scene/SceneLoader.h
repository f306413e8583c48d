#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/Blueprint.h"

namespace ms {

class Engine;
class Scene;

// Loading one scene file in two steps: Prepare reads and checks it into a blueprint (no engine
// objects, safe on a loading thread while templates and assets stay as they are); Build makes the
// objects on the main thread into a new scene in build mode, which wakes when it becomes active.
// A scene with any error never gets half-way: both steps fail with one message line instead.
class SceneLoader {
public:
    // `progress`, when given, rises from 0 to 0.9 while preparing.
    // `templates` (default: the current engine's) is read on the calling thread; a loading thread
    // gets one made on the main thread.
    static std::unique_ptr<SceneBlueprint> Prepare(const std::string& file, const std::string& sceneName,
                                                   std::string& error, std::atomic<float>* progress = nullptr,
                                                   const TemplateLookup* templates = nullptr);
    static std::unique_ptr<SceneBlueprint> PrepareText(std::string_view text, const std::string& file,
                                                       const std::string& sceneName, std::string& error,
                                                       std::atomic<float>* progress = nullptr,
                                                       const TemplateLookup* templates = nullptr);
    static std::unique_ptr<Scene> Build(const SceneBlueprint& blueprint, int buildIndex, std::string& error,
                                        const TemplateLookup* templates = nullptr);

    // The templates and assets loaded into an engine.
    static TemplateLookup LoadedIn(Engine& engine);
};

}  // namespace ms
