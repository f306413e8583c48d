/*
 * Puts one look's lighting values on the Light of the parent object when the scene starts,
 * provided the stored level falls in the look's range. Bind registers the values as named fields,
 * Start makes the choice and finds the light, and ApplyTo copies the values over.
 */
#include "level/LevelLook.h"

#include "level/ProgressStore.h"
#include "platform/core/Bind.h"
#include "platform/core/Transform.h"
#include "platform/view/Light.h"

namespace ms {

void LevelLook::Bind(TypeBuilder<LevelLook>& t) {
    t.Field("firstLevel", &LevelLook::firstLevel)
     .Field("lastLevel", &LevelLook::lastLevel)
     .Field("sunAngles", &LevelLook::sunAngles)
     .Field("sunColor", &LevelLook::sunColor)
     .Field("intensity", &LevelLook::intensity)
     .Field("ambientColor", &LevelLook::ambientColor)
     .Field("groundColor", &LevelLook::groundColor)
     .Field("skyColor", &LevelLook::skyColor)
     .Field("fogColor", &LevelLook::fogColor)
     .Field("fogDensity", &LevelLook::fogDensity)
     .Field("cloudCover", &LevelLook::cloudCover)
     .Field("windowLight", &LevelLook::windowLight);
}

void LevelLook::Start() {
    // The stored level counts from 0; the scene is loaded afresh for every level.
    if (!Covers(ProgressStore::ReadInt(ProgressStore::kCurrentLevel) + 1)) return;
    // A look with no parent, or whose parent has no Light, changes nothing.
    Transform* parent = transform().parent();
    if (Light* light = parent ? parent->GetComponent<Light>() : nullptr) ApplyTo(*light);
}

void LevelLook::ApplyTo(Light& light) const {
    light.color = sunColor;
    light.intensity = intensity;
    light.ambientColor = ambientColor;
    light.groundColor = groundColor;
    light.skyColor = skyColor;
    light.fogColor = fogColor;
    light.fogDensity = fogDensity;
    light.cloudCover = cloudCover;
    light.windowLight = windowLight;
    // The angles are local, so they add to any rotation of the light's own parent.
    light.transform().SetLocalEulerAngles(sunAngles);
}

}  // namespace ms
