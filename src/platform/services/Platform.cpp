#include "platform/services/Platform.h"

#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace ms {
namespace {
PlatformServices* Installed(const Engine* engine) {
    return engine ? engine->Services().Find<PlatformServices>() : nullptr;
}
const Engine* CurrentEngine() { return Engine::HasCurrent() ? &Engine::Current() : nullptr; }
}  // namespace

void Platform::Install(PlatformServices* services) {
    if (Engine::HasCurrent()) {
        Engine::Current().Services().Register(services);
    } else if (services) {
        Log::Write("Platform: services installed without an engine are not used");
    }
}

bool Platform::Installed() { return ms::Installed(CurrentEngine()) != nullptr; }

PlatformServices& Platform::Get() {
    PlatformServices* services = ms::Installed(CurrentEngine());
    if (!services) {
        // A game component ran without a program around it (a unit test): give it throw-away services.
        static PlatformServices fallback;
        return fallback;
    }
    return *services;
}

}  // namespace ms
