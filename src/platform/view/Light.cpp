#include "platform/view/Light.h"

#include "platform/core/Bind.h"

namespace ms {

void Light::Bind(TypeBuilder<Light>& t) {
    t.Field("color", &Light::color)
     .Field("intensity", &Light::intensity)
     .Field("ambientColor", &Light::ambientColor)
     .Field("fogColor", &Light::fogColor)
     .Field("fogDensity", &Light::fogDensity)
     .Field("shadows", &Light::shadows);
}

}  // namespace ms
