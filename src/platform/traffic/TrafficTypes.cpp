/*
 * Registers the traffic spawner and car types with the component system through one call.
 */
#include "platform/traffic/TrafficTypes.h"

#include "platform/core/Bind.h"
#include "platform/traffic/TrafficCar.h"
#include "platform/traffic/TrafficSpawner.h"

namespace ms {

void RegisterTrafficTypes() {
    RegisterComponent<TrafficSpawner>();
    RegisterComponent<TrafficCar>();
}

}  // namespace ms
