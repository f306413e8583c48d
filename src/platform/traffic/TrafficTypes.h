#pragma once

namespace ms {

// Registers the road-traffic components, TrafficSpawner and TrafficCar (once; later calls do nothing).
void RegisterTrafficTypes();

}  // namespace ms
