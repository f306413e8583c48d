#pragma once

#include "platform/core/Component.h"

namespace ms {

// Starts the analytics service when its scene is made, ahead of the first progression event.
class AnalyticsInitializer : public Component {
    MS_COMPONENT(AnalyticsInitializer, Component)
public:
    static void Bind(TypeBuilder<AnalyticsInitializer>&) {}

    void Awake() override;
};

}  // namespace ms
