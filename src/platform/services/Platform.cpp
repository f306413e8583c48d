#include "platform/services/Platform.h"

#include <cstdlib>

#include "platform/core/Log.h"

namespace ms {
namespace {
PlatformServices* gServices = nullptr;
}

void Platform::Install(PlatformServices* services) { gServices = services; }

bool Platform::Installed() { return gServices != nullptr; }

PlatformServices& Platform::Get() {
    if (!gServices) {
        // A game component ran without a program around it (a unit test): give it throw-away services.
        static PlatformServices fallback;
        return fallback;
    }
    return *gServices;
}

}  // namespace ms
