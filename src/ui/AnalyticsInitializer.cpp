/*
 * Passes the scene's Awake on to the event service's Initialize.
 */
#include "ui/AnalyticsInitializer.h"

#include "platform/services/Platform.h"

namespace ms {

void AnalyticsInitializer::Awake() { Platform::Events().Initialize(); }

}  // namespace ms
