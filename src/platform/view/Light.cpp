/*
 * Registers the light's colours, strengths and shadow switch by name with the type builder; no
 * logic runs here, and the defaults are the member initialisers in the class.
 */
#include "platform/view/Light.h"

#include "platform/core/Bind.h"

namespace ms {

void Light::Bind(TypeBuilder<Light>& t) {
    t.Field("color", &Light::color)
     .Field("intensity", &Light::intensity)
     .Field("ambientColor", &Light::ambientColor)
     .Field("groundColor", &Light::groundColor)
     .Field("skyColor", &Light::skyColor)
     .Field("windowLight", &Light::windowLight)
     .Field("cloudCover", &Light::cloudCover)
     .Field("fogColor", &Light::fogColor)
     .Field("fogDensity", &Light::fogDensity)
     .Field("shadows", &Light::shadows);
}

}  // namespace ms
